#include "page/field_scan.h"

#include <array>
#include <cstdint>
#include <functional>

#include "page/attributes.h"
#include "page/bytes.h"
#include "page/tag_lexer.h"

namespace skelvane {
namespace {

constexpr std::array<std::string_view, 7> kUnlistedTypes = {
    "submit", "image", "reset", "button", "hidden", "checkbox", "radio"};

// Distinct names in first-seen order. Open addressing keeps a lookup to
// about one cache miss, which matters on pages with a million fields.
class DistinctNames {
 public:
  bool Insert(std::string_view name) {
    if ((names_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = std::hash<std::string_view>{}(name);
    const uint32_t tag = static_cast<uint32_t>(hash >> 32) | 1;
    for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.tag == 0) {
        slot = {tag, static_cast<uint32_t>(names_.size())};
        names_.push_back(name);
        return true;
      }
      if (slot.tag == tag && names_[slot.index] == name) return false;
    }
  }
  const std::vector<std::string_view>& names() const { return names_; }

 private:
  struct Slot {
    uint32_t tag = 0;  // high hash bits with the low bit set; 0 is empty
    uint32_t index = 0;
  };
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& s : old) {
      if (s.tag == 0) continue;
      const uint64_t hash = std::hash<std::string_view>{}(names_[s.index]);
      size_t i = hash & (slots_.size() - 1);
      while (slots_[i].tag != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }
  std::vector<std::string_view> names_;
  std::vector<Slot> slots_;
};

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
  DistinctNames seen;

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

    // A field tag is read once, whole: a "<input" inside its quoted values
    // or server blocks is part of it, as browsers read it.
    size_t gt = ends.EndOf(lt);
    pos = gt == npos ? text.size() : gt + 1;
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
    seen.Insert(field);
  }
  return std::vector<std::string>(seen.names().begin(), seen.names().end());
}

}  // namespace skelvane
