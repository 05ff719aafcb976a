#include "page/tag_lexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace skelvane {
namespace {

struct EndCase {
  const char* name;
  std::string text;
  size_t end;  // npos: no end
};

TEST(TagEnds, EndsAtFirstGreaterThanOutsideQuotesAndBlocks) {
  const EndCase cases[] = {
      {"plain", "<form a=1>x", 9},
      {"bare form", "<form>", 5},
      {"quoted gt", "<form a='x>y'>z", 13},
      {"double quoted gt", "<form a=\"x>y\">", 13},
      {"space before quote", "<form a= \"q>\" >", 14},
      {"quote not after equals is ordinary", "<input value=o'brien>x'>", 20},
      {"quote inside unquoted value", "<form a=b\"c>d\">", 11},
      {"php action",
       "<form action=\"<?php echo $_SERVER['PHP_SELF']; ?>\" method=post>", 62},
      {"block between attributes", "<input name=\"x\" <?php if ($c) echo 'checked'; ?>>", 48},
      {"asp quotes in value", "<input value=\"<%=rs(\"x\")%>\">", 27},
      {"block gt in plain", "<input <% a > b %> name=x>", 25},
      {"unclosed quote", "<form a=\"x>", npos},
      {"unclosed block", "<form <? x >", npos},
      {"no gt at all", "<form action=x", npos},
      {"block in quote unclosed", "<input a=\"<?x\">", npos},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    TagEnds ends(c.text);
    EXPECT_EQ(ends.EndOf(0), c.end);
  }
}

// Straight walk without memo or cached searches, to check the shared walks.
size_t ReferenceEnd(std::string_view t, size_t lt) {
  auto block_after = [&](size_t i) -> size_t {
    size_t close = t.find(t[i + 1] == '?' ? "?>" : "%>", i + 2);
    return close == npos ? npos : close + 2;
  };
  size_t i = lt + 1;
  while (i < t.size()) {
    char c = t[i];
    if (c == '>') return i;
    if (OpensBlock(t, i)) {
      i = block_after(i);
      if (i == npos) return npos;
      continue;
    }
    if (c == '=') {
      size_t j = i + 1;
      while (j < t.size() && IsHtmlSpace(t[j])) ++j;
      if (j < t.size() && (t[j] == '"' || t[j] == '\'')) {
        char q = t[j];
        size_t k = j + 1;
        for (;;) {
          if (k >= t.size()) return npos;
          if (t[k] == q) break;
          if (OpensBlock(t, k)) {
            k = block_after(k);
            if (k == npos) return npos;
            continue;
          }
          ++k;
        }
        i = k + 1;
        continue;
      }
      i = j;
      continue;
    }
    ++i;
  }
  return npos;
}

TEST(TagEnds, SharedWalksAgreeWithAStraightWalk) {
  std::mt19937 rng(7);
  const std::string alphabet = "<<<>==\"'?% a%>?";
  for (int round = 0; round < 300; ++round) {
    std::string text;
    size_t len = 1 + rng() % 400;
    for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    TagEnds ends(text);
    for (size_t lt = 0; lt < text.size(); ++lt) {
      if (text[lt] != '<') continue;
      ASSERT_EQ(ends.EndOf(lt), ReferenceEnd(text, lt)) << "text: " << text << " lt: " << lt;
    }
  }
}

TEST(TagEnds, ManyTagsWithoutEndShareOneWalk) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "<input type=text ";
  TagEnds ends(text);
  for (size_t lt = 0; lt < text.size(); lt += 17) ASSERT_EQ(ends.EndOf(lt), npos);
}

TEST(TagEnds, PlacesOfBytes) {
  const std::string text = "<input a=\"x y\" b=<?php z ?> c='q' d>";
  TagEnds ends(text);
  EXPECT_EQ(ends.PlaceOf(0, text.find("a=")), TagPlace::kPlain);
  EXPECT_EQ(ends.PlaceOf(0, text.find("y\"")), TagPlace::kQuoted);
  EXPECT_EQ(ends.PlaceOf(0, text.find("z ")), TagPlace::kBlock);
  EXPECT_EQ(ends.PlaceOf(0, text.find("c=")), TagPlace::kPlain);
  EXPECT_EQ(ends.PlaceOf(0, text.find("q'")), TagPlace::kQuoted);
  EXPECT_EQ(ends.PlaceOf(0, text.find(" d")), TagPlace::kPlain);
}

// Places as a straight walk sees them, to check the shared walks.
TagPlace ReferencePlace(std::string_view t, size_t lt, size_t p) {
  size_t i = lt + 1;
  while (i < t.size() && i <= p) {
    if (OpensBlock(t, i)) {
      size_t close = t.find(t[i + 1] == '?' ? "?>" : "%>", i + 2);
      size_t after = close == npos ? t.size() : close + 2;
      if (p < after) return TagPlace::kBlock;
      i = after;
      continue;
    }
    if (t[i] == '=') {
      size_t j = i + 1;
      while (j < t.size() && IsHtmlSpace(t[j])) ++j;
      if (j < t.size() && j <= p && (t[j] == '"' || t[j] == '\'')) {
        size_t k = j + 1;
        while (k < t.size() && t[k] != t[j]) {
          if (OpensBlock(t, k)) {
            size_t close = t.find(t[k + 1] == '?' ? "?>" : "%>", k + 2);
            k = close == npos ? t.size() : close + 2;
          } else {
            ++k;
          }
        }
        if (p <= k) return TagPlace::kQuoted;
        i = k + 1;
        continue;
      }
      i = j;
      continue;
    }
    ++i;
  }
  return TagPlace::kPlain;
}

TEST(TagEnds, SharedPlacesAgreeWithAStraightWalk) {
  std::mt19937 rng(5);
  const std::string alphabet = "<<>==\"'?% a%>? ";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    size_t len = 1 + rng() % 300;
    for (size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
    TagEnds ends(text);
    for (size_t lt = 0; lt < text.size(); ++lt) {
      if (text[lt] != '<') continue;
      size_t end = ends.EndOf(lt);
      size_t last = end == npos ? text.size() : end;
      for (size_t p = lt + 1; p < last; ++p) {
        ASSERT_EQ(ends.PlaceOf(lt, p), ReferencePlace(text, lt, p))
            << "text: " << text << " lt: " << lt << " p: " << p;
      }
    }
  }
}

}  // namespace
}  // namespace skelvane
