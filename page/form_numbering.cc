#include "page/form_numbering.h"

#include <algorithm>
#include <cstring>

#include "page/bytes.h"
#include "page/tag_lexer.h"

namespace skelvane {
namespace {

// Position just behind the element that opens at `lt` with the start-tag
// name `open` (lower case), up to its `close` text, or the page's end.
size_t SkipElement(std::string_view page, size_t lt, std::string_view open,
                   std::string_view close) {
  size_t end = FindNoCase(page, close, lt + open.size());
  return end == npos ? page.size() : end + close.size();
}

bool StartsElement(std::string_view page, size_t lt, std::string_view open) {
  if (!StartsWithNoCase(page, lt, open)) return false;
  size_t after = lt + open.size();
  return after < page.size() &&
         (IsHtmlSpace(page[after]) || page[after] == '/' || page[after] == '>');
}

}  // namespace

std::vector<FormTag> NumberForms(std::string_view page) {
  TagEnds ends(page);
  std::vector<FormTag> lower;
  std::vector<FormTag> upper;
  const char* const data = page.data();
  size_t i = 0;
  while (i < page.size()) {
    const void* lt = std::memchr(data + i, '<', page.size() - i);
    if (lt == nullptr) break;
    i = static_cast<size_t>(static_cast<const char*>(lt) - data);
    // Most "<" open ordinary tags: look at the next byte before comparing.
    const char next = i + 1 < page.size() ? page[i + 1] : '\0';
    if (next == '!' && page.compare(i, 4, "<!--") == 0) {
      size_t end = FindBytes(page, "-->", i + 4);
      i = end == npos ? page.size() : end + 3;
      continue;
    }
    if ((next == 's' || next == 'S') && StartsElement(page, i, "<script")) {
      i = SkipElement(page, i, "<script", "</script");
      continue;
    }
    if ((next == 's' || next == 'S') && StartsElement(page, i, "<style")) {
      i = SkipElement(page, i, "<style", "</style");
      continue;
    }
    const bool is_lower = next == 'f' && page.compare(i, 5, "<form") == 0;
    if ((is_lower || (next == 'F' && page.compare(i, 5, "<FORM") == 0)) &&
        i + 5 < page.size() && (IsHtmlSpace(page[i + 5]) || page[i + 5] == '>')) {
      size_t gt = ends.EndOf(i);
      if (gt != npos) (is_lower ? lower : upper).push_back(FormTag{i, gt});
    }
    ++i;
  }
  lower.insert(lower.end(), upper.begin(), upper.end());
  return lower;
}

bool HoldsSeveralForms(const std::vector<FormTag>& forms) {
  if (forms.empty()) return false;
  const size_t first = forms.front().lt;
  return std::any_of(forms.begin() + 1, forms.end(),
                     [first](const FormTag& f) { return f.lt > first; });
}

}  // namespace skelvane
