#include "output/change_log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "change_check.h"

namespace skelvane {
namespace {

using K = ChangeKind;

struct Expected {
  K kind;
  ByteRange original;
  ByteRange result;
};

TEST(ChangeLog, Cases) {
  struct Case {
    const char* name;
    std::string original;
    std::vector<std::vector<StageEdit>> stages;
    std::string result;
    std::vector<Expected> changes;
  } cases[] = {
      {"two stages", "abcdef",
       {{{1, 3, "X", K::kFormTagRewritten}}, {{4, 5, "", K::kWebbotCommentRemoved}}},
       "aXde",
       {{K::kFormTagRewritten, {1, 3}, {1, 2}}, {K::kWebbotCommentRemoved, {5, 6}, {4, 4}}}},
      {"a later removal reaches into written text", "<form a>rest",
       {{{0, 8, "<form b c>", K::kFormTagRewritten}, {8, 8, "F", K::kAccountFieldPlaced}},
        {{7, 13, "", K::kWebbotCommentRemoved}}},
       "<form bst",
       {{K::kFormTagRewritten, {0, 8}, {0, 7}}, {K::kWebbotCommentRemoved, {8, 10}, {7, 7}}}},
      {"original bytes keep the kind of their first removal", "abc",
       {{{1, 2, "XY", K::kFormTagRewritten}}, {{0, 3, "", K::kWebbotCommentRemoved}}},
       "c",
       {{K::kWebbotCommentRemoved, {0, 1}, {0, 0}}, {K::kFormTagRewritten, {1, 2}, {0, 0}}}},
      {"insertions at one place in list order, then a removal from there", "ab",
       {{{1, 1, "<", K::kHeadInserted},
         {1, 1, "B", K::kValidationBlockInserted},
         {1, 1, ">", K::kHeadInserted},
         {1, 2, "", K::kWebbotCommentRemoved}}},
       "a<B>",
       {{K::kHeadInserted, {1, 1}, {1, 2}},
        {K::kValidationBlockInserted, {1, 1}, {2, 3}},
        {K::kHeadInserted, {1, 1}, {3, 4}},
        {K::kWebbotCommentRemoved, {1, 2}, {4, 4}}}},
      {"an insertion inside written text splits it", "ab",
       {{{1, 1, "xyz", K::kAccountFieldPlaced}}, {{2, 2, "B", K::kValidationBlockInserted}}},
       "axByzb",
       {{K::kAccountFieldPlaced, {1, 1}, {1, 2}},
        {K::kValidationBlockInserted, {1, 1}, {2, 3}},
        {K::kAccountFieldPlaced, {1, 1}, {3, 5}}}},
      {"removals that meet across stages are one change", "a123b",
       {{{2, 3, "", K::kWebbotCommentRemoved}}, {{1, 3, "", K::kWebbotCommentRemoved}}},
       "ab",
       {{K::kWebbotCommentRemoved, {1, 4}, {1, 1}}}},
      {"a removal behind an earlier one, both at the same place", "a12b",
       {{{1, 2, "", K::kEarlierBlockRemoved}}, {{1, 2, "", K::kWebbotCommentRemoved}}},
       "ab",
       {{K::kEarlierBlockRemoved, {1, 2}, {1, 1}}, {K::kWebbotCommentRemoved, {2, 3}, {1, 1}}}},
      {"nothing edited", "abc", {{}}, "abc", {}},
      {"empty page gets text", "", {{{0, 0, "new", K::kHeadInserted}}}, "new",
       {{K::kHeadInserted, {0, 0}, {0, 3}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited e = ApplyStages(c.original, c.stages);
    EXPECT_EQ(e.result, c.result);
    ExpectExactChanges(c.original, e.result, e.changes);
    ASSERT_EQ(e.changes.size(), c.changes.size());
    for (size_t i = 0; i < c.changes.size(); ++i) {
      SCOPED_TRACE("change " + std::to_string(i));
      EXPECT_EQ(e.changes[i].kind, c.changes[i].kind);
      EXPECT_EQ(e.changes[i].original.begin, c.changes[i].original.begin);
      EXPECT_EQ(e.changes[i].original.end, c.changes[i].original.end);
      EXPECT_EQ(e.changes[i].result.begin, c.changes[i].result.begin);
      EXPECT_EQ(e.changes[i].result.end, c.changes[i].result.end);
    }
  }
}

TEST(ChangeLog, LinesOfChanges) {
  // Line ends removed by an early stage still count in the page as read.
  const Edited e = ApplyStages("a\r\nb\r\nc\r\nd\r\n", {{{1, 6, "", K::kEarlierBlockRemoved}},
                                                        {{2, 2, "x\ny\n", K::kHeadInserted}}});
  ASSERT_EQ(e.result, "acx\ny\n\r\nd\r\n");
  ASSERT_EQ(e.changes.size(), 2u);
  EXPECT_EQ(e.changes[0].original_lines.first, 1u);
  EXPECT_EQ(e.changes[0].original_lines.last, 2u);
  EXPECT_EQ(e.changes[0].result_lines.first, 1u);
  EXPECT_EQ(e.changes[0].result_lines.last, 1u);
  EXPECT_EQ(e.changes[1].original_lines.first, 3u);
  EXPECT_EQ(e.changes[1].original_lines.last, 3u);
  EXPECT_EQ(e.changes[1].result_lines.first, 1u);
  EXPECT_EQ(e.changes[1].result_lines.last, 2u);
  ExpectExactChanges("a\r\nb\r\nc\r\nd\r\n", e.result, e.changes);
}

// Every byte tagged with where it came from, edited the slow way.
struct Tagged {
  char byte;
  long original;  // its place in the page as read, or -1 when written
  K kind;         // who wrote it
};

TEST(ChangeLog, AgreesWithTaggingEachByte) {
  std::mt19937 rng(7);
  const std::string alphabet = "ab\n";
  for (int round = 0; round < 3000; ++round) {
    std::string original;
    for (size_t n = rng() % 12; n > 0; --n) original += alphabet[rng() % alphabet.size()];
    std::vector<Tagged> text;
    for (size_t i = 0; i < original.size(); ++i) text.push_back({original[i], long(i), K{}});
    std::vector<int> removed_by(original.size(), -1);

    std::vector<std::vector<StageEdit>> stages(1 + rng() % 4);
    for (std::vector<StageEdit>& stage : stages) {
      size_t at = 0;
      while (at <= text.size() && rng() % 3 != 0) {
        StageEdit e;
        e.begin = at + rng() % (text.size() - at + 1) / 2;
        e.end = e.begin + rng() % (text.size() - e.begin + 1) % 4;
        for (size_t n = rng() % 3; n > 0; --n) e.text += alphabet[rng() % alphabet.size()];
        e.kind = K(rng() % 7);
        at = e.end;
        stage.push_back(e);
      }
      for (size_t i = stage.size(); i-- > 0;) {
        const StageEdit& e = stage[i];
        for (size_t j = e.begin; j < e.end; ++j) {
          if (text[j].original >= 0 && removed_by[text[j].original] < 0) {
            removed_by[text[j].original] = int(e.kind);
          }
        }
        std::vector<Tagged> written;
        for (char ch : e.text) written.push_back({ch, -1, e.kind});
        text.erase(text.begin() + e.begin, text.begin() + e.end);
        text.insert(text.begin() + e.begin, written.begin(), written.end());
      }
    }
    const Edited e = ApplyStages(original, stages);
    std::string expected;
    for (const Tagged& t : text) expected += t.byte;
    ASSERT_EQ(e.result, expected);
    SCOPED_TRACE("round " + std::to_string(round));
    ExpectExactChanges(original, e.result, e.changes);

    // Written bytes and removed bytes lie in changes of their kind; the
    // rest came through unchanged.
    size_t o = 0;
    size_t r = 0;
    auto unchanged_to = [&](size_t result_end) {
      for (; r < result_end; ++r, ++o) ASSERT_EQ(text[r].original, long(o));
    };
    for (const PageChange& c : e.changes) {
      unchanged_to(c.result.begin);
      for (o = c.original.begin; o < c.original.end; ++o) ASSERT_EQ(removed_by[o], int(c.kind));
      for (r = c.result.begin; r < c.result.end; ++r) {
        ASSERT_EQ(text[r].original, -1);
        ASSERT_EQ(text[r].kind, c.kind);
      }
    }
    unchanged_to(text.size());
  }
}

}  // namespace
}  // namespace skelvane
