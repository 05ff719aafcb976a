// Private-profile (INI) files: sections of "key=value" lines.
//
// Sections and keys match without regard to ASCII case; values are trimmed
// of surrounding blanks and tabs, and one pair of surrounding quotes is
// dropped. Both CRLF and LF files read. Comment lines start with ";".
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// The value of `key` in `section` of the profile text, or `fallback`.
[[nodiscard]] std::string ProfileString(std::string_view profile_text, std::string_view section,
                                        std::string_view key, std::string_view fallback);

// The folder of the bare-named profile files ("skelvane.ini"):
// $SKELVANE_PROFILE_DIR, else $XDG_CONFIG_HOME/skelvane, else
// ~/.config/skelvane. Ends without "/".
[[nodiscard]] std::string ProfileFolder();

// Reads a value from a bare-named profile file in ProfileFolder(); a missing
// file or key gives `fallback`.
[[nodiscard]] std::string ReadProfileString(std::string_view file_name, std::string_view section,
                                            std::string_view key, std::string_view fallback);

}  // namespace skelvane
