// Private-profile (INI) files: sections of "key=value" lines.
//
// Sections and keys match without regard to ASCII case; values are trimmed
// of surrounding blanks and tabs, and one pair of surrounding quotes is
// dropped. Both CRLF and LF files read. Comment lines start with ";". A
// leading UTF-8 byte-order mark is passed over, and kept when the file is
// written.
//
// Section and key names are the program's own: no line break, no "]" in a
// section, no "=" in a key, no ";" or "[" at a key's start, no surrounding
// blanks.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace skelvane {

// The value of `key` in `section` of the profile text, or `fallback`.
[[nodiscard]] std::string ProfileString(std::string_view profile_text, std::string_view section,
                                        std::string_view key, std::string_view fallback);

// The folder of the bare-named profile files ("skelvane.ini"):
// $SKELVANE_PROFILE_DIR, else $XDG_CONFIG_HOME/skelvane, else
// ~/.config/skelvane. Ends without "/".
[[nodiscard]] std::string ProfileFolder();

// The profile text with `key` of `section` set to `value`: the key's line is
// replaced where it stands, a missing key goes at the end of its section, a
// missing section at the end of the text. Every other line stays as it was,
// and new lines take the text's own line ends. A value ends at its first
// line break (CR or LF), so a pasted value cannot move keys into another
// section: value "23456\n[Copied]" sets "23456".
[[nodiscard]] std::string SetProfileString(std::string_view profile_text, std::string_view section,
                                           std::string_view key, std::string_view value);

// Where a profile file lives: a bare name ("skelvane.ini") in
// ProfileFolder(), a path as it stands.
[[nodiscard]] std::string ProfilePath(std::string_view file);

// Reads a value from a profile file (see ProfilePath); a missing file or
// key gives `fallback`.
[[nodiscard]] std::string ReadProfileString(std::string_view file, std::string_view section,
                                            std::string_view key, std::string_view fallback);

// Sets a value in a profile file, creating the file and the profile folder
// when missing. The file is read and replaced (WriteFileAtomically) under
// a lock (platform/profile_lock.h), so updates from two programs at once
// both stay. A file that exists but cannot be read (no permission, a
// folder, an I/O error) is left alone and the update fails. On failure
// sets *error ("Cannot open file PATH" or "Cannot create file PATH", and
// the reason).
[[nodiscard]] bool WriteProfileString(std::string_view file, std::string_view section,
                                      std::string_view key, std::string_view value,
                                      FileError* error);

}  // namespace skelvane
