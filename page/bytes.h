// Locale-free byte helpers shared by every scanner of the engine.
//
// Pages are byte text in their own character set; nothing here decodes or
// depends on the C locale. Views returned by these functions point into the
// caller's buffer and must not outlive it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skelvane {

inline constexpr size_t npos = std::string_view::npos;

// Blank, tab, CR, LF or form feed: the white space of HTML.
[[nodiscard]] constexpr bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

[[nodiscard]] constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `text` at `pos` begins with `lower_prefix` compared without
// regard to ASCII case. `lower_prefix` must be lower case.
[[nodiscard]] bool StartsWithNoCase(std::string_view text, size_t pos,
                                    std::string_view lower_prefix);

[[nodiscard]] bool EqualsNoCase(std::string_view a, std::string_view lower_b);

// First position at or after `from` where `lower_needle` occurs without
// regard to ASCII case, or npos.
[[nodiscard]] size_t FindNoCase(std::string_view text, std::string_view lower_needle,
                                size_t from = 0);

// First occurrence of `needle` at or after `from`, or npos. memmem-backed:
// faster than string_view::find on pages full of "<".
[[nodiscard]] size_t FindBytes(std::string_view text, std::string_view needle, size_t from = 0);


// Reads a decimal integer the way "%d" does: leading white space, an
// optional sign, then digits up to the first other byte. No number gives 0;
// a value beyond the int range is clamped to it.
// " 12864x" -> 12864, "abc" -> 0, "-7" -> -7.
[[nodiscard]] int ReadLeadingInt(std::string_view text);

// Same, but also says whether any digit was read: "x" -> false.
[[nodiscard]] bool ReadLeadingInt(std::string_view text, int* value);

}  // namespace skelvane
