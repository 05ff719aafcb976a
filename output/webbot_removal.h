// Removing the page's webbot comments, which the processor does not need.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// Removes every "<!--webbot" through the first "-->" after it, as if each
// removal searched again from the start: the text around a removed comment
// can join into a new "<!--webbot". Stops at a "<!--webbot" with no "-->"
// after it and leaves that one, and everything behind it, in place.
[[nodiscard]] std::string RemoveWebbotComments(std::string page);

}  // namespace skelvane
