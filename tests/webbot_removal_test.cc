#include "output/webbot_removal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "change_check.h"
#include "test_text.h"

namespace skelvane {
namespace {

TEST(RemoveWebbotComments, Cases) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"none", "<p>plain</p>", "<p>plain</p>"},
      {"two anywhere", "a<!--webbot bot=x -->b<form><!--webbot y-->c</form>",
       "ab<form>c</form>"},
      {"empty comment", "a<!--webbot-->b", "ab"},
      {"unclosed stays", "a<!--webbot x-->b<!--webbot y", "ab<!--webbot y"},
      {"joined into a new one", "<!--web<!--webbot 1-->bot 2-->x", "x"},
      {"case matters", "<!--WEBBOT x-->", "<!--WEBBOT x-->"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RemoveWebbotComments(c.in), c.out);
    EXPECT_EQ(ReferenceWebbotRemoval(c.in), c.out);
  }
}

// An opener inside the form's start tag is text of one of its values.
TEST(RemoveWebbotComments, OpenersInsideTheFormTagStay) {
  struct Case {
    const char* name;
    std::string in;
    std::string tag;  // the form's start tag, found in `in`
    std::string out;
  } cases[] = {
      {"inside a value, closed after the tag",
       "<form title=\"<!--webbot x\" action=a><input name=a>-->",
       "<form title=\"<!--webbot x\" action=a>",
       "<form title=\"<!--webbot x\" action=a><input name=a>-->"},
      {"comments before and after still go",
       "<!--webbot a--><form title='<!--webbot'><!--webbot b-->x",
       "<form title='<!--webbot'>", "<form title='<!--webbot'>x"},
      {"one after the tag closes at the first end after it",
       "<form t='<!--webbot'>a<!--webbot-->b-->c", "<form t='<!--webbot'>", "<form t='<!--webbot'>ab-->c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t at = c.in.find(c.tag);
    ASSERT_NE(at, std::string::npos);
    const ByteRange tag{at, at + c.tag.size()};
    EXPECT_EQ(RemoveWebbotComments(c.in, tag), c.out);
    EXPECT_EQ(ReferenceWebbotRemoval(c.in, tag.begin, tag.end), c.out);
  }
}

// A place in the page (the form's "<", where the block may go) comes out
// where the same bytes stand in the result.
TEST(RemoveWebbotComments, PlaceMovesWithTheRemovals) {
  struct Case {
    const char* name;
    std::string in;
    size_t place;
    size_t out;
  } cases[] = {
      {"behind a removal", "a<!--webbot-->b", 14, 1},
      {"at the end", "a<!--webbot-->b", 15, 2},
      {"at a removal's start", "a<!--webbot-->b", 1, 1},
      {"inside a removal", "a<!--webbot-->b", 5, 1},
      {"in front of all", "a<!--webbot-->b", 0, 0},
      {"behind two", "a<!--webbot-->b<!--webbot-->c", 28, 2},
      {"between two", "a<!--webbot-->b<!--webbot-->c", 14, 1},
      {"behind a joined comment", "<!--web<!--webbot 1-->bot 2-->x", 30, 0},
      {"inside a joined comment's first part", "<!--web<!--webbot 1-->bot 2-->x", 3, 0},
      {"nothing removed", "<p>plain</p>", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t place = c.place;
    ChangeLog log(c.in.size());
    const std::string out = RemoveWebbotComments(c.in, {}, &log, &place);
    EXPECT_EQ(out, ReferenceWebbotRemoval(c.in));
    EXPECT_EQ(place, c.out);
  }
}

TEST(RemoveWebbotComments, AgreesWithSearchingFromTheStart) {
  std::mt19937 rng(11);
  const std::string pieces[] = {"<!--webbot", "<!--web", "bot", "<!--", "-->", "--", ">", "x", "<",
                                "\n"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int n = 1 + static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
    // Every third text has a form tag: a "<" to the next ">".
    ByteRange tag;
    if (round % 3 == 0 && text.find('<') != std::string::npos) {
      tag.begin = text.find('<', rng() % (text.find_last_of('<') + 1));
      const size_t gt = text.find('>', tag.begin);
      tag.end = gt == std::string::npos ? tag.begin : gt + 1;
    }
    ChangeLog log(text.size());
    const std::string removed = RemoveWebbotComments(text, tag, &log);
    ASSERT_EQ(removed, ReferenceWebbotRemoval(text, tag.begin, tag.end)) << text;
    SCOPED_TRACE(text);
    const std::vector<PageChange> changes = log.Changes(removed);
    ExpectExactChanges(text, removed, changes);
    for (size_t i = 0; i < changes.size(); ++i) {
      EXPECT_EQ(changes[i].kind, ChangeKind::kWebbotCommentRemoved);
      // Removals that touch are one.
      if (i > 0) {
        EXPECT_LT(changes[i - 1].original.end, changes[i].original.begin);
      }
    }
  }
}

TEST(WebbotCommentRanges, Cases) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<std::pair<size_t, size_t>> ranges;
  } cases[] = {
      {"joined, then one more", "a<!--web<!--webbot 1-->bot 2-->b<!--webbot-->", {{1, 31}, {32, 45}}},
      {"back to back are one", "<!--webbot-->x<!--webbot--><!--webbot-->", {{0, 13}, {14, 40}}},
      {"a join across two removals", "<!--w<!--webbot-->eb<!--webbot-->bot-->x", {{0, 39}}},
      {"unclosed stays", "<!--webbot", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<size_t, size_t>> got;
    for (const ByteRange& r : WebbotCommentRanges(c.in)) got.emplace_back(r.begin, r.end);
    EXPECT_EQ(got, c.ranges);
  }
}

}  // namespace
}  // namespace skelvane
