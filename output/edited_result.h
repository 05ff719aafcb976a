// What Save writes after the author edited the result by hand.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// The result box knows only line feeds: its lines are those of the built
// page, which ends them with CRLF, LF or a lone CR (the template's lines
// CRLF, the page's its own). `edited` is the box's text as bytes, lines
// split at LF. Lines the author did not touch keep their own line end byte
// for byte; the lines of an edited stretch take the ends of the lines they
// replace, counted from the stretch's end; a line break typed beyond those
// takes `typed_line_end`:
//   EditedResult("a\r\nb\nc", "a\nB\nc", "\n")    -> "a\r\nB\nc"
//   EditedResult("a\r\nb\rc", "a\nb\nnew\nc", "\n") -> "a\r\nb\rnew\nc"
//   EditedResult("abc\r\nd", "a\nbc\nd", "\n")        -> "a\nbc\r\nd"
// Lines are matched by a line diff; when the edits are too many to match in
// reasonable time, the stretch between the first and the last edited line
// is taken as one.
[[nodiscard]] std::string EditedResult(std::string_view built, std::string_view edited,
                                       std::string_view typed_line_end);

// The line end the page uses most: "\r\n", "\n" or "\r"; "\n" for a page
// without one. A tie goes to the first in that order.
[[nodiscard]] std::string_view MostCommonLineEnd(std::string_view page);

}  // namespace skelvane
