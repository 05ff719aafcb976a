// Small text helpers shared by the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

// Occurrences of `what` in `text`, overlapping ones included.
inline size_t Count(std::string_view text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Webbot comment removal as described: each removal searches again from
// the start, passing over a "<!--webbot" whose "<" was a byte of the form's
// tag [tag_begin, tag_end) of the text as given. Quadratic, and obviously
// right.
inline std::string ReferenceWebbotRemoval(std::string text, size_t tag_begin = 0,
                                          size_t tag_end = 0) {
  std::vector<size_t> origin(text.size());
  for (size_t i = 0; i < origin.size(); ++i) origin[i] = i;
  for (;;) {
    size_t at = text.find("<!--webbot");
    while (at != std::string::npos && origin[at] >= tag_begin && origin[at] < tag_end) {
      at = text.find("<!--webbot", at + 1);
    }
    if (at == std::string::npos) return text;
    size_t close = text.find("-->", at);
    if (close == std::string::npos) return text;
    text.erase(at, close + 3 - at);
    origin.erase(origin.begin() + at, origin.begin() + close + 3);
  }
}

}  // namespace skelvane
