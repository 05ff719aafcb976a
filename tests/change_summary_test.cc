#include "output/change_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

using K = ChangeKind;

// Sets only the kind and the first and last result lines; no other field of PageChange is used by
// the cases.
PageChange Change(K kind, size_t first_line, size_t last_line) {
  PageChange change;
  change.kind = kind;
  change.result_lines = {first_line, last_line};
  return change;
}

// In every case, an entry sits where its group's first change sat. The two head insertions at
// indices 0 and 2 make one entry, placed ahead of the validation script at index 1.
TEST(ChangeSummary, EntriesGroupAndWordTheChanges) {
  struct Case {
    const char* name;
    std::vector<PageChange> changes;
    std::vector<std::string> entries;
  } cases[] = {
      {"form tag alone", {Change(K::kFormTagRewritten, 42, 42)}, {"Form tag rewritten, line 42"}},
      {"block, tag and field",
       {Change(K::kValidationBlockInserted, 7, 320), Change(K::kFormTagRewritten, 330, 330),
        Change(K::kAccountFieldPlaced, 330, 330)},
       {"Validation script added to the head, lines 7-320", "Form tag rewritten, line 330",
        "Hidden account field added, line 330"}},
      {"webbots grouped",
       {Change(K::kFormTagRewritten, 3, 3), Change(K::kWebbotCommentRemoved, 12, 12),
        Change(K::kWebbotCommentRemoved, 40, 40), Change(K::kWebbotCommentRemoved, 250, 250)},
       {"Form tag rewritten, line 3", "3 webbot comments removed, lines 12-250"}},
      {"one webbot", {Change(K::kWebbotCommentRemoved, 5, 5)}, {"Webbot comment removed, line 5"}},
      {"block before the form of an include file",
       {Change(K::kValidationBlockBeforeForm, 1, 290), Change(K::kFormTagRewritten, 291, 291)},
       {"Validation script added before the form, lines 1-290", "Form tag rewritten, line 291"}},
      {"head around the block is one entry",
       {Change(K::kHeadInserted, 1, 1), Change(K::kValidationBlockInserted, 1, 300),
        Change(K::kHeadInserted, 300, 300), Change(K::kFormTagRewritten, 302, 302)},
       {"Head added around the validation script, lines 1-300",
        "Validation script added to the head, lines 1-300", "Form tag rewritten, line 302"}},
      {"tag split by a webbot comment",
       {Change(K::kFormTagRewritten, 9, 9), Change(K::kWebbotCommentRemoved, 9, 9),
        Change(K::kFormTagRewritten, 9, 10)},
       {"Form tag rewritten, lines 9-10", "Webbot comment removed, line 9"}},
      {"earlier run",
       {Change(K::kEarlierBlockRemoved, 5, 5), Change(K::kEarlierAccountFieldRemoved, 20, 20),
        Change(K::kEarlierAccountFieldRemoved, 30, 30)},
       {"Validation script of an earlier run removed, line 5",
        "2 account fields of earlier runs removed, lines 20-30"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts;
    size_t members = 0;
    for (const ChangeEntry& entry : SummarizeChanges(c.changes)) {
      texts.push_back(entry.text);
      // at() throws on an index past the input, so a stray member fails the test instead of
      // reading beyond the vector.
      for (size_t m : entry.members) EXPECT_EQ(c.changes.at(m).kind, entry.kind);
      members += entry.members.size();
    }
    EXPECT_EQ(texts, c.entries);
    // The member counts, summed over all entries, must equal the input size, so no change goes
    // unlisted. In the empty case this means there are no entries at all.
    EXPECT_EQ(members, c.changes.size());
  }
}

}  // namespace
}  // namespace skelvane
