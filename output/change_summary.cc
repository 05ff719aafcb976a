#include "output/change_summary.h"

#include <string_view>

namespace skelvane {
namespace {

struct KindWords {
  ChangeKind kind;
  std::string_view one;
  // With %d for the count; empty for a kind that is one thing however many
  // changes make it (a tag split by a webbot comment that began inside it).
  std::string_view many;
};

constexpr KindWords kWords[] = {
    {ChangeKind::kFormTagRewritten, "Form tag rewritten", ""},
    {ChangeKind::kAccountFieldPlaced, "Hidden account field added", ""},
    {ChangeKind::kEarlierAccountFieldRemoved, "Account field of an earlier run removed",
     "%d account fields of earlier runs removed"},
    {ChangeKind::kEarlierBlockRemoved, "Validation script of an earlier run removed",
     "%d validation scripts of earlier runs removed"},
    {ChangeKind::kWebbotCommentRemoved, "Webbot comment removed", "%d webbot comments removed"},
    {ChangeKind::kHeadInserted, "Head added around the validation script", ""},
    {ChangeKind::kValidationBlockInserted, "Validation script added to the head", ""},
    {ChangeKind::kValidationBlockBeforeForm, "Validation script added before the form", ""},
};

const KindWords& WordsFor(ChangeKind kind) {
  for (const KindWords& words : kWords) {
    if (words.kind == kind) return words;
  }
  return kWords[0];
}

std::string Worded(const KindWords& words, size_t count) {
  if (count == 1 || words.many.empty()) return std::string(words.one);
  std::string text(words.many);
  text.replace(text.find("%d"), 2, std::to_string(count));
  return text;
}

std::string Lines(size_t first, size_t last) {
  if (first == last) return "line " + std::to_string(first);
  return "lines " + std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace

std::vector<ChangeEntry> SummarizeChanges(std::span<const PageChange> changes) {
  std::vector<ChangeEntry> entries;
  for (size_t i = 0; i < changes.size(); ++i) {
    auto entry = entries.begin();
    while (entry != entries.end() && entry->kind != changes[i].kind) ++entry;
    if (entry == entries.end()) {
      entries.push_back({changes[i].kind, {}, {}});
      entry = entries.end() - 1;
    }
    entry->members.push_back(i);
  }
  for (ChangeEntry& entry : entries) {
    const PageChange& first = changes[entry.members.front()];
    const PageChange& last = changes[entry.members.back()];
    entry.text = Worded(WordsFor(entry.kind), entry.members.size()) + ", " +
                 Lines(first.result_lines.first, last.result_lines.last);
  }
  return entries;
}

}  // namespace skelvane
