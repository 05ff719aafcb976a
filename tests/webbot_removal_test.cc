#include "output/webbot_removal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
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

TEST(RemoveWebbotComments, AgreesWithSearchingFromTheStart) {
  std::mt19937 rng(11);
  const std::string pieces[] = {"<!--webbot", "<!--web", "bot", "<!--", "-->", "--", ">", "x", "<"};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int n = 1 + static_cast<int>(rng() % 30);
    for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
    ASSERT_EQ(RemoveWebbotComments(text), ReferenceWebbotRemoval(text)) << text;
  }
}

}  // namespace
}  // namespace skelvane
