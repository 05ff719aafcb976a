#include "page/field_scan.h"

#include <array>
#include <unordered_set>

#include "page/attributes.h"
#include "page/bytes.h"
#include "page/tag_lexer.h"

namespace skelvane {
namespace {

constexpr std::array<std::string_view, 5> kNameSpellings = {"name=", "NAME=", "Name=", "name =",
                                                            "NAME ="};
constexpr std::array<std::string_view, 5> kTypeSpellings = {"type=", "TYPE=", "Type=", "type =",
                                                            "TYPE ="};
constexpr std::array<std::string_view, 7> kUnlistedTypes = {
    "submit", "image", "reset", "button", "hidden", "checkbox", "radio"};

enum class FieldKind { kNone, kNamed, kInput };

FieldKind KindAt(std::string_view text, size_t lt) {
  if (StartsWithNoCase(text, lt, "<select") || StartsWithNoCase(text, lt, "<textarea")) {
    return FieldKind::kNamed;
  }
  if (StartsWithNoCase(text, lt, "<input")) return FieldKind::kInput;
  return FieldKind::kNone;
}

}  // namespace

std::vector<std::string> ScanFields(std::string_view text) {
  TagEnds ends(text);
  CachedSpellingFinder names(text, kNameSpellings);
  CachedSpellingFinder types(text, kTypeSpellings);
  NextFinder comment_end(text, "->");
  std::unordered_set<std::string_view> seen;
  std::vector<std::string> fields;

  size_t pos = 0;
  size_t lt;
  while ((lt = text.find('<', pos)) != npos) {
    if (text.compare(lt, 3, "<!-") == 0) {
      size_t end = comment_end.Find(lt + 3);
      pos = end == npos ? lt + 3 : end + 2;
      continue;
    }
    if (StartsWithNoCase(text, lt, "</form")) break;
    pos = lt + 1;
    const FieldKind kind = KindAt(text, lt);
    if (kind == FieldKind::kNone) continue;

    size_t gt = ends.EndOf(lt);
    const TagSpan tag{text, lt, gt == npos ? text.size() : gt};
    if (kind == FieldKind::kInput) {
      auto type = FindAttribute(tag, kTypeSpellings, AttrForm::kWithEquals, &types, &ends);
      if (type) {
        AttrValue value = ReadAttrValue(tag, *type, ends.blocks());
        if (value.closed) {
          std::string_view word = text.substr(value.begin, value.end - value.begin);
          bool unlisted = false;
          for (std::string_view t : kUnlistedTypes) unlisted = unlisted || EqualsNoCase(word, t);
          if (unlisted) continue;
        }
      }
    }
    auto name = FindAttribute(tag, kNameSpellings, AttrForm::kWithEquals, &names, &ends);
    if (!name) continue;
    AttrValue value = ReadAttrValue(tag, *name, ends.blocks());
    if (!value.closed) continue;
    std::string_view field = text.substr(value.begin, value.end - value.begin);
    if (seen.insert(field).second) fields.emplace_back(field);
  }
  return fields;
}

}  // namespace skelvane
