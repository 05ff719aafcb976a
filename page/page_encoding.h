// Pages in an encoding whose text is not ASCII bytes: UTF-16 and UTF-32.
// Their tags are spread over NUL bytes, so no form would ever be found;
// the author is told what the page is and what to do instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skelvane {

// The message for a page that begins with a UTF-16 or UTF-32 byte-order
// mark, or whose first 4,096 bytes (all of them, when fewer) are at least
// one quarter NUL bytes; nothing for any other page.
//   "\xFF\xFE<\0h\0" -> "This page is saved as UTF-16 (little-endian), ..."
//   "<html>\0"       -> nothing
[[nodiscard]] std::optional<std::string> UnreadableEncodingMessage(std::string_view page);

}  // namespace skelvane
