// What every change list must satisfy, checked against the texts, and
// edits run through a ChangeLog the way the builder's stages run them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "output/change_log.h"
#include "output/page_change.h"

namespace skelvane {

// Lines counted the plain way: one plus the "\n" in front of `at`.
inline size_t PlainLineAt(std::string_view text, size_t at) {
  size_t line = 1;
  for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return line;
}

inline LineRange PlainLines(std::string_view text, ByteRange range) {
  const size_t first = PlainLineAt(text, range.begin);
  return {first, range.end > range.begin ? PlainLineAt(text, range.end - 1) : first};
}

// Sorted, apart in both texts, none empty, exact: replacing each original
// range by its result range turns `original` into `result`; lines as
// counted by PlainLineAt.
inline void ExpectExactChanges(std::string_view original, std::string_view result,
                               const std::vector<PageChange>& changes) {
  std::string replayed;
  size_t original_at = 0;
  size_t result_at = 0;
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE("change " + std::to_string(i));
    const PageChange& c = changes[i];
    ASSERT_LE(original_at, c.original.begin);
    ASSERT_LE(result_at, c.result.begin);
    ASSERT_LE(c.original.begin, c.original.end);
    ASSERT_LE(c.result.begin, c.result.end);
    ASSERT_LE(c.original.end, original.size());
    ASSERT_LE(c.result.end, result.size());
    EXPECT_TRUE(c.original.end > c.original.begin || c.result.end > c.result.begin);
    // The unchanged text in front stands at the same distance in both.
    ASSERT_EQ(c.original.begin - original_at, c.result.begin - result_at);
    replayed += original.substr(original_at, c.original.begin - original_at);
    replayed += result.substr(c.result.begin, c.result.end - c.result.begin);
    original_at = c.original.end;
    result_at = c.result.end;
    const LineRange o = PlainLines(original, c.original);
    const LineRange r = PlainLines(result, c.result);
    EXPECT_EQ(c.original_lines.first, o.first);
    EXPECT_EQ(c.original_lines.last, o.last);
    EXPECT_EQ(c.result_lines.first, r.first);
    EXPECT_EQ(c.result_lines.last, r.last);
  }
  replayed += original.substr(original_at);
  EXPECT_TRUE(replayed == result) << "replaying the changes does not give the result";
}

// One edit of a stage, in the coordinates of the text the stage edits.
struct StageEdit {
  size_t begin = 0;
  size_t end = 0;
  std::string text;  // what stands there afterwards
  ChangeKind kind = ChangeKind::kFormTagRewritten;
};

struct Edited {
  std::string result;
  std::vector<PageChange> changes;
};

// Runs the stages on `original`, each edit list sorted as ChangeLog::Apply
// wants it, and logs them.
inline Edited ApplyStages(std::string original,
                          const std::vector<std::vector<StageEdit>>& stages) {
  ChangeLog log(original.size());
  std::string text = std::move(original);
  for (const std::vector<StageEdit>& stage : stages) {
    std::vector<TextEdit> edits;
    for (const StageEdit& e : stage) edits.push_back({{e.begin, e.end}, e.text.size(), e.kind});
    log.Apply(text, edits);
    for (size_t i = stage.size(); i-- > 0;) {
      text.replace(stage[i].begin, stage[i].end - stage[i].begin, stage[i].text);
    }
  }
  Edited edited;
  edited.changes = log.Changes(text);
  edited.result = std::move(text);
  return edited;
}

}  // namespace skelvane
