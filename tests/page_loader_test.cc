/*
 * Tests LoadPage, which takes page text, an earlier form number and a FormChooser callback, and
 * returns a LoadedPage. The result holds a kind, a message, the forms found, the selected form,
 * field names and rules. FakeDialog stands in for the chooser: it counts calls, keeps the tag
 * texts and preselected number it was given, and returns a fixed answer. The cases show when the
 * dialog is skipped, how forms are numbered when tags differ in case, and that wide encodings and
 * pages without forms leave the result empty.
 */
#include "job/page_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

// Records what the dialog was shown and answers a fixed choice.
struct FakeDialog {
  // Value the chooser returns; 1 unless a test sets it.
  int answer = 1;
  // Number of calls; the two fields below keep what the last call was given.
  int shown = 0;
  std::vector<std::string> tag_texts;
  int selected_before = 0;

  FormChooser chooser() {
    // The lambda captures this, so the FakeDialog must stay alive while LoadPage may call it; the
    // viewed texts are copied so the test can compare them after the call.
    return [this](const std::vector<std::string_view>& texts, int selected) {
      ++shown;
      tag_texts.assign(texts.begin(), texts.end());
      selected_before = selected;
      return answer;
    };
  }
};

TEST(LoadPage, OneFormNeedsNoDialog) {
  FakeDialog dialog;
  // The 2 passed in becomes 1 because the page has one form, and no dialog is needed.
  LoadedPage page = LoadPage("<form a=1><input name=x></form>", 2, dialog.chooser());
  EXPECT_FALSE(page.forms.empty());
  EXPECT_EQ(page.selected_form, 1);
  EXPECT_EQ(dialog.shown, 0);
  EXPECT_EQ(page.fields, std::vector<std::string>{"x"});
}

TEST(LoadPage, DialogChoosesAmongForms) {
  FakeDialog dialog;
  dialog.answer = 2;
  LoadedPage page =
      LoadPage("<form a=1><input name=x></form><form b=2><input name=y></form>", 1,
               dialog.chooser());
  EXPECT_EQ(dialog.shown, 1);
  // The dialog is given each form's opening tag text as written in the page.
  EXPECT_EQ(dialog.tag_texts, (std::vector<std::string>{"<form a=1>", "<form b=2>"}));
  EXPECT_EQ(page.selected_form, 2);
  EXPECT_EQ(page.fields, std::vector<std::string>{"y"});
}

TEST(LoadPage, DialogOffersThreeOfFourForms) {
  FakeDialog dialog;
  dialog.answer = 3;
  LoadedPage page = LoadPage("<form a><form b><form c><input name=z><form d>", 2,
                             dialog.chooser());
  // Four forms are found, yet the dialog is offered three tag texts with the earlier choice 2 as
  // preselection; answer 3 selects form c, whose field is z.
  EXPECT_EQ(dialog.tag_texts.size(), 3u);
  EXPECT_EQ(dialog.selected_before, 2);
  EXPECT_EQ(page.forms.size(), 4u);
  EXPECT_EQ(page.fields, std::vector<std::string>{"z"});
}

TEST(LoadPage, UpperCaseFormInFrontOfFormOne) {
  FakeDialog dialog;
  dialog.answer = 2;
  LoadedPage page = LoadPage(
      "<FORM x=1><input name=a></FORM> <form y=2><input name=b></form>", 1, dialog.chooser());
  // Although the page holds two form tags of different case and the answer is 2, no dialog is
  // shown, and form 1 is the lower-case one, whose field is b.
  EXPECT_EQ(dialog.shown, 0);
  EXPECT_EQ(page.selected_form, 1);
  EXPECT_EQ(page.fields, std::vector<std::string>{"b"});
}

TEST(LoadPage, NumbersFollowTheTwoPasses) {
  const std::string html = "<form y=1><input name=a></form> <FORM x=2><input name=b></FORM>";
  FakeDialog first;
  EXPECT_EQ(LoadPage(html, 1, first.chooser()).fields, std::vector<std::string>{"a"});
  FakeDialog second;
  second.answer = 2;
  // With lower case first, the dialog lists both tags in page order, and answer 2 reaches the
  // upper-case form.
  EXPECT_EQ(LoadPage(html, 1, second.chooser()).fields, std::vector<std::string>{"b"});
  EXPECT_EQ(second.tag_texts, (std::vector<std::string>{"<form y=1>", "<FORM x=2>"}));
}

TEST(LoadPage, ChoiceNamingNoFormScansTheWholePage) {
  FakeDialog dialog;
  dialog.answer = 3;
  LoadedPage page = LoadPage("<input name=top><form a><input name=x></form><form b>", 1,
                             dialog.chooser());
  // Answer 3 is kept though only two forms exist, and fields are then collected from the whole
  // page, inputs outside forms included.
  EXPECT_EQ(page.selected_form, 3);
  EXPECT_EQ(page.fields, (std::vector<std::string>{"top", "x"}));
}

TEST(LoadPage, NoFormLeavesEverythingEmpty) {
  FakeDialog dialog;
  // A lone mixed-case tag, plain text, and a form tag inside an HTML comment behind a rule line
  // all count as no form.
  const char* pages[] = {"", "<Form action=x>", "<p>hi", "//SKDATA:abc^1^0^m:;\r\n<!-- <form a> -->"};
  for (const char* html : pages) {
    SCOPED_TRACE(html);
    LoadedPage page = LoadPage(html, 2, dialog.chooser());
    EXPECT_EQ(page.kind, LoadedPage::kNoForm);
    EXPECT_EQ(page.message, kNoFormMessage);
    EXPECT_TRUE(page.forms.empty());
    // The earlier choice passes through unchanged when there is no form.
    EXPECT_EQ(page.selected_form, 2);
    EXPECT_TRUE(page.fields.empty());
    EXPECT_TRUE(page.rules.empty());
  }
  EXPECT_EQ(dialog.shown, 0);
}

TEST(LoadPage, NulBytesAreOrdinaryBytes) {
  using namespace std::string_literals;
  const std::string html =
      "<p>\0<form a><input name=x\0y><input name=z></form>"
      "<script>/*\r\n//SKDATA:z^1^0^\0m:;\r\n*/</script>"s;
  // One form needs no chooser, so nullptr is given; NUL bytes inside a field name and a rule are
  // kept as they stand.
  const LoadedPage page = LoadPage(html, 1, nullptr);
  EXPECT_EQ(page.kind, LoadedPage::kLoaded);
  EXPECT_EQ(page.message, "");
  ASSERT_EQ(page.forms.size(), 1u);
  EXPECT_EQ(page.fields, (std::vector<std::string>{"x\0y"s, "z"}));
  EXPECT_EQ(page.rules.rules(), std::vector<std::string>{"z^1^0^\0m"s});
}

TEST(LoadPage, WideEncodingsAreRefusedBeforeAnythingIsRead) {
  using namespace std::string_literals;
  FakeDialog dialog;
  // Behind the UTF-16 mark the page also holds narrow form tags; refusal comes first, so none of
  // them is read.
  const std::string utf16 = "\xFF\xFE<\0f\0o\0r\0m\0 \0>\0<form ><form ><input name=a>"s;
  const LoadedPage page = LoadPage(utf16, 2, dialog.chooser());
  ASSERT_EQ(page.kind, LoadedPage::kUnreadable);
  EXPECT_NE(page.message.find("UTF-16 (little-endian)"), std::string::npos);
  EXPECT_NE(page.message.find("save the page as UTF-8"), std::string::npos);
  EXPECT_TRUE(page.forms.empty());
  EXPECT_TRUE(page.fields.empty());
  EXPECT_EQ(page.selected_form, 2);
  EXPECT_EQ(dialog.shown, 0);
}

TEST(LoadPage, RulesComeFromTheWholePage) {
  FakeDialog dialog;
  dialog.answer = 2;
  LoadedPage page = LoadPage(
      "<script>/*\r\n//SKDATA:a^1^0^Bad address:;\r\n*/</script>"
      "<form a><input name=a></form><form b><input name=b></form>",
      1, dialog.chooser());
  // The rule line sits in a script before both forms and is found although form 2 is chosen.
  EXPECT_EQ(page.rules.rules(), std::vector<std::string>{"a^1^0^Bad address"});
  EXPECT_EQ(page.rules.display(), std::vector<std::string>{"a (email)"});
}

}  // namespace
}  // namespace skelvane
