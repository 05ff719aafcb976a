// Percent-encoding, as the stand-in's addresses and form bodies use it.
// Everything works on bytes: a name in the page's folder or a value in the
// page's character set comes back byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skelvane {

// `bytes` with every byte but the unreserved ones of RFC 3986 (A-Z a-z 0-9
// "-" "." "_" "~") written as "%XX", upper-case hex:
//   "order form.htm" -> "order%20form.htm"
//   "caf\xE9.htm"    -> "caf%E9.htm"
//   "a/b"            -> "a%2Fb"
[[nodiscard]] std::string PercentEncode(std::string_view bytes);

// Each "%XX" decoded once; nothing when a "%" is not followed by two hex
// digits. For addresses, where such a "%" is an error:
//   "a%2Fb"    -> "a/b"
//   "%2541"    -> "%41"   (decoded once, not twice)
//   "%4", "%zz" -> nothing
[[nodiscard]] std::optional<std::string> PercentDecode(std::string_view text);

// A name or value of an application/x-www-form-urlencoded body or query:
// "+" is a blank and "%XX" its byte; a "%" without two hex digits stays as
// it stands, as browsers' own form readers keep it.
//   "a+b%21"  -> "a b!"
//   "100%"    -> "100%"
//   "%zz%41"  -> "%zzA"
[[nodiscard]] std::string FormDecode(std::string_view text);

}  // namespace skelvane
