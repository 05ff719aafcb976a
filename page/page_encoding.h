// Pages in an encoding whose text is not ASCII bytes (UTF-16 and UTF-32),
// and files that are not text at all. Their tags would be spread over NUL
// bytes, so no form would ever be found; the author is told what the file
// is and what to do instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skelvane {

inline constexpr std::string_view kNotTextMessage =
    "This file is not a text page: a quarter or more of its first bytes are NUL bytes, as in a "
    "program or an image. Please choose the HTML page that holds your form.";

// The message for a page that begins with a UTF-16 or UTF-32 byte-order
// mark, or whose first 4,096 bytes (all of them, when fewer) are at least
// one quarter NUL bytes; nothing for any other page. An encoding is named
// only where the NUL bytes stand as wide text has them; other files with
// that many NUL bytes are not text (kNotTextMessage). A UTF-8 mark in front
// is passed over first.
//   "\xFF\xFE<\0h\0"      -> "This page is saved as UTF-16 (little-endian), ..."
//   "<\0h\0t\0m\0l\0"    -> "This page looks like UTF-16 (little-endian) text ..."
//   "\xEF\xBB\xBF<\0h\0t\0m\0l\0" -> the same
//   "\x7F" "ELF\2\1\1\0\0\0" -> kNotTextMessage
//   "<html>\0"            -> nothing
[[nodiscard]] std::optional<std::string> UnreadableEncodingMessage(std::string_view page);

}  // namespace skelvane
