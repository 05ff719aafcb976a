// Whole-file reads and writes that never leave a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// Reads the whole file. On failure sets *error to "Cannot open file PATH".
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);

// Writes `bytes` to a temporary file beside `path` and renames it into
// place, keeping an existing file's permissions: a failed or interrupted
// write leaves the old file whole. On failure sets *error to
// "Cannot create file PATH".
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                       std::string* error);

}  // namespace skelvane
