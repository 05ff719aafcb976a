// The changes of a build as a unified diff, the way "diff -u" prints it,
// made from the builder's change list instead of by comparing the texts.
//
// Lines keep their own ends ("\r" stays part of a CRLF line); a line with
// a change anywhere in it shows whole, as "-" and "+". Three lines of
// context; hunks whose context meets or overlaps are one. A last line
// without "\n" is followed by "\ No newline at end of file". Header lines
// carry the names only, no times, which patch accepts.
//
// Example: "a\nb\nc\n" built into "a\nB\nc" (b -> B, the last "\n" gone):
//   --- old.htm
//   +++ new.htm
//   @@ -1,3 +1,3 @@
//    a
//   -b
//   -c
//   +B
//   +c
//   \ No newline at end of file
// A range of one line is "-3", an empty range names the line in front of
// it, "-0,0" at the start. Nothing changed gives "".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/page_change.h"

namespace skelvane {

// `changes` turn `original` into `result` (see page_change.h).
[[nodiscard]] std::string UnifiedDiff(std::string_view original, std::string_view result,
                                      const std::vector<PageChange>& changes,
                                      std::string_view old_name, std::string_view new_name);

}  // namespace skelvane
