// The files beside the page that the stand-in serves (its images, style
// sheets, scripts), read so that a request can reach nothing outside the
// page's folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skelvane {

// The folder's real path (symlinks resolved, as realpath(3) gives it), or
// nothing when it cannot be found.
[[nodiscard]] std::optional<std::string> RealFolder(const std::string& folder);

// The bytes of the regular file at `relative` (decoded, "/"-separated)
// inside the folder whose real path is `real_folder`, or nothing. Refused
// without opening anything: an empty path, an absolute one, an empty
// step ("a//b"), a step that begins with "." (".", "..", ".git": hidden
// files are not the site's), a NUL byte, a backslash, a path whose real
// path lies outside the folder (a symlink leading out). Then the file is
// opened without following a link, without blocking and without becoming
// the controlling terminal, and refused unless it is a regular file whose
// open descriptor still lies inside the folder (a link swapped in meanwhile).
//   ("/srv/site", "img/logo.png")  -> the logo's bytes
//   ("/srv/site", "../etc/passwd") -> nothing
//   ("/srv/site", "img")           -> nothing (a folder: no listing)
[[nodiscard]] std::optional<std::string> ReadFolderFile(const std::string& real_folder,
                                                        std::string_view relative);

// The Content-Type a file is served with, by its name's extension, any
// case: "logo.PNG" -> "image/png", "site.css" -> "text/css"; an unknown
// one -> "application/octet-stream". HTML names no character set: the
// browser finds it in the file.
[[nodiscard]] std::string_view ContentTypeFor(std::string_view name);

}  // namespace skelvane
