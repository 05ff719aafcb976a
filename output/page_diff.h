// The changes of a build as a unified diff, the way "diff -u" prints it,
// made from the builder's change list instead of by comparing the texts.
//
// Lines keep their own ends ("\r" stays part of a CRLF line); a line with
// a change anywhere in it shows whole, as "-" and "+". Three lines of
// context; hunks whose context meets or overlaps are one. A last line
// without "\n" is followed by "\ No newline at end of file". Header lines
// carry the names only, no times, which patch accepts; a name is written
// as DiffFileName gives it.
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

// A file name as diff writes it in the "---" and "+++" lines, which patch
// reads back. A name that holds a blank, a double quote, a backslash, a
// control byte or a byte from 0x80 up is written in double quotes with C
// escapes: \a \b \t \n \v \f \r, \" and \\, any other such byte as
// three octal digits; any other name stands as it is. Without the quotes
// patch would end the name at a tab and not know where a name with a line
// break ends.
//   page.htm              -> page.htm
//   my page.htm           -> "my page.htm"
//   a, a tab, b           -> "a\tb"
//   caf and the byte E9   -> "caf\351"
[[nodiscard]] std::string DiffFileName(std::string_view name);

// `changes` turn `original` into `result` (see page_change.h).
[[nodiscard]] std::string UnifiedDiff(std::string_view original, std::string_view result,
                                      const std::vector<PageChange>& changes,
                                      std::string_view old_name, std::string_view new_name);

}  // namespace skelvane
