// Whole-file reads, and writes that never leave a half-written file behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace skelvane {

// Reads the whole file. On failure sets *error to "Cannot open file PATH"
// and the reason: "No such file or directory", "Is a directory", ...
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string* bytes, FileError* error);

// Reads an open file from where it stands to its end; 0 or the errno of
// the read that failed (ENOMEM when memory runs out). A page whose length
// is not known ahead (from a pipe or a terminal) takes its size in memory
// about once while it is read, not twice.
[[nodiscard]] int ReadOpenFile(int fd, std::string* bytes);

// Replaces the file at `path` with `bytes`, whole or not at all: the bytes
// go to a temporary file in the target's folder, which is synced and
// renamed over the target, and then the folder is synced. A failed,
// interrupted or killed write leaves the old file as it was and no
// temporary file (see platform/temp_file.h).
//  - A symlink is followed to the file it ends at, which is replaced; the
//    link stays (see platform/write_target.h). A missing file is created,
//    also at the end of a dangling link.
//  - A device, FIFO, socket or folder is never replaced: the reason is
//    kNotRegularFile.
//  - The new file keeps the old one's mode, owner and group where the user
//    may set them, and extended attributes (platform/file_attributes.h); a
//    new file gets 0666 less the umask.
// On failure sets *error to "Cannot create file PATH" and the reason:
//   ("out.htm", ...) on a full disk -> {"Cannot create file out.htm",
//                                      "No space left on device"}
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                       FileError* error);

}  // namespace skelvane
