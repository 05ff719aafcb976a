// Where a write to a path lands: the file at the end of its symlinks.
//
// Replacing a symlink with a regular file would cut the author's page off
// from the place it is published from, so a write follows the link chain
// and replaces the file it ends at; the links stay links.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_error.h"

namespace skelvane {

struct WriteTarget {
  std::string path;     // the file to replace: never a symlink
  std::string folder;   // its folder, "" or ending in "/": where the temporary file goes
  bool exists = false;  // false: nothing there yet, the write creates it
};

// Follows `path` through its symlinks, a relative link read against the
// folder of the link that holds it. With /w/site/page.htm a link to
// ../pages/p.htm, and /w/pages/p.htm a regular file:
//   "/w/site/page.htm" -> {"/w/site/../pages/p.htm", "/w/site/../pages/", true}
//   "out.htm" (missing) -> {"out.htm", "", false}
//   a link to a missing file -> that file, exists false (it is created)
// Fails, with *reason set, when a path step cannot be looked at (the
// system's words, e.g. "Permission denied", "Too many levels of symbolic
// links") or when the end is not a regular file (kNotRegularFile: a device,
// FIFO, socket or folder is never replaced).
[[nodiscard]] bool ResolveWriteTarget(const std::string& path, WriteTarget* target,
                                      std::string* reason);

// What a write to a path would replace, looked at before writing.
struct ReplaceTarget {
  WriteTarget target;
  // Hard links of the file replaced, 0 when the write creates it. With
  // more than one, the write gives only this name a new file; the other
  // names keep the old contents, which the user should be told.
  size_t links = 0;
};

// Whether the user may replace what a write to `path` lands on, asked
// before reading or building anything, so that a file the user may not
// write is refused as a shell redirect and a careful editor refuse it,
// although the atomic write (WriteFileAtomically), which renames a new file
// over the old one, could replace it. Judged as the kernel judges this
// process (effective user and groups: faccessat with AT_EACCESS), so root
// may replace any file on a file system mounted for writing. Refused, with
// *error set to "Cannot create file PATH" and the reason:
//  - whatever ResolveWriteTarget refuses, with its reason (kNotRegularFile
//    for a FIFO, device, socket or folder, also at the end of a link);
//  - an existing file the user may not write: the system's reason,
//    "Permission denied", "Read-only file system", "Operation not
//    permitted" (an immutable file);
//  - a folder in which the user may not create and rename the temporary
//    file (write and search permission), or that does not exist: its reason.
// The answer holds when it is given; the write checks again as it goes.
// Examples, for a user who is not root:
//   "page.htm" (mode 0644, 2 links)  -> true, {{"page.htm", "", true}, 2}
//   "new.htm" (missing)              -> true, {{"new.htm", "", false}, 0}
//   "page.htm" (mode 0444)           -> false, {"Cannot create file page.htm",
//                                               "Permission denied"}
//   "no/such/out.htm"                -> false, ... "No such file or directory"
[[nodiscard]] bool MayReplace(const std::string& path, ReplaceTarget* replace, FileError* error);

}  // namespace skelvane
