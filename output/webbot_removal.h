// Removing the page's webbot comments, which the processor does not need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/change_log.h"

namespace skelvane {

// Removes every "<!--webbot" through the first "-->" after it, as if each
// removal searched again from the start: the text around a removed comment
// can join into a new "<!--webbot". Stops at a "<!--webbot" with no "-->"
// after it and leaves that one, and everything behind it, in place. A
// "<!--webbot" whose "<" lies in `tag` (the form's start tag, which holds
// it as text of an attribute) is no comment and stays. With a log, records
// the removals as kWebbotCommentRemoved. With `place`, an offset in `page`
// that comes out as the same place in the result: less the bytes removed
// in front of it, and at the start of a removed comment it lay inside
// ("a<!--webbot-->b", 14 -> 1).
[[nodiscard]] std::string RemoveWebbotComments(std::string page, ByteRange tag = {},
                                               ChangeLog* log = nullptr, size_t* place = nullptr);

// The bytes that removal takes out, sorted, apart from each other (ranges
// that touch are one): "a<!--web<!--webbot 1-->bot 2-->b<!--webbot-->"
// -> [1,31) and [32,45); with `tag` [0,20) in
// "<form title='<!--webbot'>--><!--webbot-->" -> [28,41).
[[nodiscard]] std::vector<ByteRange> WebbotCommentRanges(std::string_view page, ByteRange tag = {});

}  // namespace skelvane
