// What Save writes after the author edited the result by hand.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// The result box knows only line feeds. `edited` is its text as bytes; when
// the built page had CRLF line ends, every LF gets its CR back, so the
// saved page keeps the page's own line ends:
//   EditedResult("a\r\nb", "a\nB") -> "a\r\nB"
//   EditedResult("a\nb", "a\nB")   -> "a\nB"
[[nodiscard]] std::string EditedResult(std::string_view built, std::string edited);

}  // namespace skelvane
