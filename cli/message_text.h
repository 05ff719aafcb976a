// Page text inside skelvane-cli's messages on standard error. A page's
// bytes may hold terminal controls (a stored rule can carry ESC sequences
// that move the cursor or retitle the window), so text taken from a page
// is shown with every byte that a terminal would act on escaped.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// `bytes` with each control byte (0x00 to 0x1F and DEL), each C1 control
// character (U+0080 to U+009F, two bytes in UTF-8) and each byte that is
// not part of valid UTF-8 written as a backslash and three octal digits,
// and a backslash doubled, so that the escapes read back unambiguously.
// Valid UTF-8 otherwise stays as it is. Only for messages: data on
// standard output keeps every byte.
//   "\x1B]0;x\x07"   -> "\\033]0;x\\007"
//   "caf\xC3\xA9"    -> "caf\xC3\xA9"      (valid, kept)
//   "caf\xE9"        -> "caf\\351"         (Latin-1 e acute)
//   "a\\b"           -> "a\\\\b"
[[nodiscard]] std::string MessageText(std::string_view bytes);

}  // namespace skelvane
