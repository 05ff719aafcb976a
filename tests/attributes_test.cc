#include "page/attributes.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace skelvane {
namespace {

constexpr std::array<std::string_view, 2> kSpellings = {"name=", "name ="};

// The field scan shares tag walks and hit searches between overlapping tags;
// each tag alone, with nothing shared, must give the same hit.
TEST(FindAttribute, SharedSearchesAgreeWithTagsAlone) {
  std::mt19937 rng(3);
  const std::string pieces[] = {"<input ", "name=", "name =", "x", " ", "\"", "'", "=",
                                "data-name=", "<?", "?>", ">", "value=\"a name=b\" "};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    int n = 1 + static_cast<int>(rng() % 150);
    for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
    TagEnds shared_ends(text);
    CachedSpellingFinder shared_finder(text, kSpellings);
    for (size_t lt = 0; lt < text.size(); ++lt) {
      if (text[lt] != '<') continue;
      size_t gt = shared_ends.EndOf(lt);
      const TagSpan tag{text, lt, gt == npos ? text.size() : gt};
      auto shared = FindAttribute(tag, kSpellings, AttrForm::kWithEquals, &shared_finder,
                                  &shared_ends);

      TagEnds own_ends(text);
      ASSERT_EQ(own_ends.EndOf(lt), gt);
      PlainSpellingFinder own_finder(text, kSpellings);
      auto alone = FindAttribute(tag, kSpellings, AttrForm::kWithEquals, &own_finder, &own_ends);
      ASSERT_EQ(shared.has_value(), alone.has_value()) << text << " @" << lt;
      if (shared) {
        ASSERT_EQ(shared->name_begin, alone->name_begin) << text << " @" << lt;
      }
    }
  }
}

TEST(FindAttribute, NearMissesInTagsWithoutEndFinish) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "<input data-name=n value=\"a name=b\" ";
  TagEnds ends(text);
  CachedSpellingFinder finder(text, kSpellings);
  for (size_t lt = 0; lt < text.size(); lt = text.find('<', lt + 1)) {
    ASSERT_EQ(ends.EndOf(lt), npos);
    const TagSpan tag{text, lt, text.size()};
    ASSERT_FALSE(FindAttribute(tag, kSpellings, AttrForm::kWithEquals, &finder, &ends));
    if (text.find('<', lt + 1) == npos) break;
  }
}

}  // namespace
}  // namespace skelvane
