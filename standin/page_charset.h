// The character set a browser reads a page in: the one its forms send
// their values in, and the one the stand-in names when it serves the page
// and the report, so that the browser and the checks agree.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// The name of the page's character set as the Encoding Standard calls it
// ("UTF-8", "windows-1252", "Shift_JIS", ...), found as a browser's
// prescan finds it: a UTF-8 byte-order mark; else the first <meta
// charset=...> or <meta http-equiv="Content-Type" content="...;
// charset=..."> in the first 1024 bytes, outside comments, whose label
// names a set known here (a UTF-16 label means UTF-8, and x-user-defined
// windows-1252, as browsers take them from a meta tag); else "UTF-8" when
// the whole page is valid UTF-8, and "windows-1252" when it is not.
//   "<meta charset=\"ISO-8859-1\">..."         -> "windows-1252"
//   "<meta http-equiv=Content-Type content=\"text/html; charset=koi8-r\">" -> "KOI8-R"
//   "<!-- <meta charset=big5> --><p>caf\xC3\xA9" -> "UTF-8"
//   "<p>caf\xE9"                                -> "windows-1252"
[[nodiscard]] std::string PageCharset(std::string_view page);

// `bytes` in `charset` (a name PageCharset gives) as the browser decodes
// them, in UTF-16 code units as the page's script sees text: a sequence
// the set does not hold becomes U+FFFD.
//   ("caf\xC3\xA9", "UTF-8")         -> u"café"
//   ("\x80 \xE9", "windows-1252")    -> u"€ é"
//   ("\xF0\x9F\x98\x80", "UTF-8")    -> u"\xD83D\xDE00"  (one character, two units)
//   ("a\xC3", "UTF-8")               -> u"a\xFFFD"
[[nodiscard]] std::u16string DecodeText(std::string_view bytes, std::string_view charset);

}  // namespace skelvane
