/*
 * Finds the form tags whose action attribute names the processor and splices a new path over
 * exactly those value bytes. ProcessorForms sorts the numbered forms by tag start, looks up each
 * action attribute with lexer state shared across all tags, and keeps closed values that match the
 * address. MakeServedCopy then walks that list once, copying the page between the matches.
 */
#include "standin/served_copy.h"

#include <algorithm>
#include <array>

#include "output/form_tag_rewrite.h"
#include "page/attributes.h"
#include "page/bytes.h"
#include "page/tag_lexer.h"

namespace skelvane {
namespace {

// The same three spellings the build looks for; FindAttribute gets this same array.
constexpr std::array<std::string_view, 3> kAction = {"action", "ACTION", "Action"};

bool IsProcessorAddress(std::string_view value) {
  while (!value.empty() && IsHtmlSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsHtmlSpace(value.back())) value.remove_suffix(1);
  std::string lower(kProcessorAddress);
  for (char& c : lower) c = AsciiLower(c);
  if (EqualsNoCase(value, lower)) return true;
  // The same address over plain http.
  constexpr std::string_view kSecure = "https:";
  return lower.starts_with(kSecure) &&
         EqualsNoCase(value, "http:" + lower.substr(kSecure.size()));
}

}  // namespace

std::vector<ProcessorForm> ProcessorForms(std::string_view page) {
  std::vector<FormTag> forms = NumberForms(page);
  // Sorted by tag start so the action offsets rise; MakeServedCopy's substr(copied, action_begin -
  // copied) relies on that order.
  std::sort(forms.begin(), forms.end(),
            [](const FormTag& a, const FormTag& b) { return a.lt < b.lt; });
  TagEnds ends(page);
  // Built once and passed to every FindAttribute call, so the page is not scanned afresh for each
  // form.
  CachedSpellingFinder finder(page, kAction);
  std::vector<ProcessorForm> found;
  for (const FormTag& form : forms) {
    const TagSpan tag{page, form.lt, form.gt};
    const std::optional<AttrHit> hit =
        FindAttribute(tag, kAction, AttrForm::kAssignment, &finder, &ends);
    if (!hit) continue;
    const AttrValue value = ReadAttrValue(tag, *hit, ends.blocks());
    // A value that is not closed is left untouched, as is an action naming any other address.
    if (!value.closed || !IsProcessorAddress(page.substr(value.begin, value.end - value.begin))) {
      continue;
    }
    found.push_back({form, value.begin, value.end});
  }
  return found;
}

ServedCopy MakeServedCopy(std::string_view page, std::string_view submit_path) {
  ServedCopy copy;
  size_t copied = 0;
  for (const ProcessorForm& form : ProcessorForms(page)) {
    // Copies from the previous value's end to this value's start. With a value at bytes 20 to 25
    // and path "/t/submit", bytes 0 to 20 go out, then the path, and copying resumes at 25.
    copy.text.append(page.substr(copied, form.action_begin - copied));
    copy.text.append(submit_path);
    copied = form.action_end;
    ++copy.forms_redirected;
  }
  copy.text.append(page.substr(copied));
  return copy;
}

}  // namespace skelvane
