// Small text helpers shared by the tests.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

// Occurrences of `what` in `text`, overlapping ones included.
inline size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Webbot comment removal as described: each removal searches again from
// the start. Quadratic, and obviously right.
inline std::string ReferenceWebbotRemoval(std::string text) {
  for (;;) {
    size_t at = text.find("<!--webbot");
    if (at == std::string::npos) return text;
    size_t close = text.find("-->", at);
    if (close == std::string::npos) return text;
    text.erase(at, close + 3 - at);
  }
}

}  // namespace skelvane
