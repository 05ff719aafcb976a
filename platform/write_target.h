// Where a write to a path lands: the file at the end of its symlinks.
//
// Replacing a symlink with a regular file would cut the author's page off
// from the place it is published from, so a write follows the link chain
// and replaces the file it ends at; the links stay links.
#pragma once

#include <string>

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

}  // namespace skelvane
