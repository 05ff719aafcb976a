#include "output/form_tag_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include "test_text.h"

namespace skelvane {
namespace {

const std::string kAction(kProcessorActionText);
const std::string kHook(kSubmitHookText);
const std::string kDefault(kDefaultNameText);

struct FormRewrite {
  bool found = false;
  std::string page;  // empty when not found
  std::string form_name;
};

FormRewrite Rewrite(std::string_view page, bool rules, int account = 12864, int selected = 1,
                    bool embedded = false, int form_number = 2) {
  FormRewrite out;
  out.page = std::string(page);
  std::optional<RewrittenTag> tag =
      RewriteFormTag(&out.page, NumberForms(page), {selected, account, form_number, rules, embedded});
  out.found = tag.has_value();
  if (!out.found) {
    out.page.clear();
    return out;
  }
  out.form_name = tag->form_name;
  // The range names the rewritten tag, ">" included.
  EXPECT_EQ(out.page.substr(tag->begin, 5), std::string(page.substr(tag->begin, 5)));
  EXPECT_EQ(out.page[tag->end - 1], '>');
  return out;
}

TEST(RewriteFormTag, WorkedExample) {
  const std::string page =
      "<p><form name=\"order\" method=\"post\" action=\"mail.php\" "
      "onsubmit=\"return check(this)\">\r\n<input name=a></form>";
  FormRewrite r = Rewrite(page, true);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.form_name, "order");
  EXPECT_EQ(r.page, "<p><form name=\"order\" method=\"post\"     " + kAction + kHook +
                        "><input type=\"hidden\" name=\"skelvane\" value=\"12864-2\">"
                        "\r\n<input name=a></form>");

  FormRewrite no_rules = Rewrite(page, false);
  EXPECT_EQ(no_rules.page, "<p><form name=\"order\" method=\"post\"   onsubmit=\"return "
                           "check(this)\" " + kAction +
                               "><input type=\"hidden\" name=\"skelvane\" value=\"12864-2\">"
                               "\r\n<input name=a></form>");
}

struct TagCase {
  const char* name;
  std::string page;
  bool rules;
  std::string tag;        // the rewritten start tag, ">" included
  std::string form_name;
};

TEST(RewriteFormTag, TagEdits) {
  const TagCase cases[] = {
      {"no name gets the default after the appended texts", "<form method=post>", true,
       "<form method=post " + kAction + kHook + " name=\"form1\" >", "form1"},
      {"NAME wins over name", "<form name=\"low\" NAME=\"UP\">", false,
       "<form name=\"low\" NAME=\"UP\" " + kAction + ">", "UP"},
      {"upper-case unquoted action", "<FORM ACTION=mail.cgi METHOD=post>", false,
       "<FORM   METHOD=post " + kAction + " name=\"form1\" >", "form1"},
      {"unquoted action then quoted name", "<form action=x.cgi name=\"order\">", false,
       "<form   name=\"order\" " + kAction + ">", "order"},
      {"single-quoted name", "<form name='order'>", false, "<form name='order' " + kAction + ">",
       "order"},
      {"unquoted name", "<form name=order method=post>", false,
       "<form name=order method=post " + kAction + ">", "order"},
      {"empty name goes, the default comes", "<form name=\"\">", false,
       "<form   " + kAction + " name=\"form1\" >", "form1"},
      {"empty single-quoted name goes", "<form name='' method=post>", false,
       "<form   method=post " + kAction + " name=\"form1\" >", "form1"},
      {"value gone missing before the action", "<form class= action=x>", false,
       "<form class=\"\"   " + kAction + " name=\"form1\" >", "form1"},
      {"white space of any kind before the appended texts",
       "<form name=f title=\t\r\n onsubmit=\"v()\">", true,
       "<form name=f title=\"\"\t\r\n   " + kAction + kHook + ">", "f"},
      {"a value read across white space is left as browsers read it",
       "<form title= name=f>", false, "<form title= name=f " + kAction + ">", "f"},
      {"name made empty just now", "<form name= action=x>", false,
       "<form     " + kAction + " name=\"form1\" >", "form1"},
      {"removed attribute without a value keeps the action", "<form enctype=\f\f>", false,
       "<form  " + kAction + " name=\"form1\" >", "form1"},
      {"a value ending in = stays", "<form title=\"a=\" action=x>", false,
       "<form title=\"a=\"   " + kAction + " name=\"form1\" >", "form1"},
      {"name inside a value is no name", "<form title=\"name=x\">", false,
       "<form title=\"name=x\" " + kAction + " name=\"form1\" >", "form1"},
      {"action inside a value stays", "<form title=\"the action here\" action=a.cgi>", false,
       "<form title=\"the action here\"   " + kAction + " name=\"form1\" >", "form1"},
      {"webbot-action goes, not as action",
       "<form webbot-action=\"--WEBBOT-SELF--\" action=\"x.cgi\" name=f>", false,
       "<form     name=f " + kAction + ">", "f"},
      {"enctype goes", "<form enctype=\"multipart/form-data\" name=f>", false,
       "<form   name=f " + kAction + ">", "f"},
      {"php action goes whole",
       "<form action=\"<?php echo $_SERVER['PHP_SELF']; ?>\" method=\"post\" name=f>", false,
       "<form   method=\"post\" name=f " + kAction + ">", "f"},
      {"bare onsubmit goes", "<form onsubmit name=f>", true,
       "<form   name=f " + kAction + kHook + ">", "f"},
      {"OnSubmit spelling", "<form OnSubmit=\"return v()\" name=f>", true,
       "<form   name=f " + kAction + kHook + ">", "f"},
      {"gt inside onsubmit stays in the tag", "<form onsubmit='return x>0' name=f>", true,
       "<form   name=f " + kAction + kHook + ">", "f"},
      {"no rules keeps onsubmit", "<form onsubmit=\"return v()\" name=f>", false,
       "<form onsubmit=\"return v()\" name=f " + kAction + ">", "f"},
      {"bare form", "<form>", true, "<form " + kAction + kHook + " name=\"form1\" >", "form1"},
      // Browsers keep the first of same-named attributes.
      {"a bare name before the name goes", "<form name name=f>", false,
       "<form   name=f " + kAction + ">", "f"},
      {"a bare and an empty name go", "<form name name=\"\">", false,
       "<form     " + kAction + " name=\"form1\" >", "form1"},
      {"bare NAME", "<form NAME action=x>", false, "<form     " + kAction + " name=\"form1\" >",
       "form1"},
      {"an empty name before a value", "<form NAME='' name=g>", false,
       "<form   name=g " + kAction + ">", "g"},
      {"a value missing again once the empty name went", "<form class= name=\"\">", false,
       "<form class=\"\"   " + kAction + " name=\"form1\" >", "form1"},
      {"a value missing again, with rules", "<form class= name=\"\">", true,
       "<form class=\"\"   " + kAction + kHook + " name=\"form1\" >", "form1"},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormRewrite r = Rewrite(c.page, c.rules);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.page.substr(0, r.page.find('>', r.page.find("process.cgi")) + 1), c.tag);
    EXPECT_EQ(r.form_name, c.form_name);
  }
}

TEST(TakeFormName, DefaultNameStaysAnAttribute) {
  struct Case {
    const char* name;
    std::string tag;
    std::string after;
    std::string form_name;
    size_t appended_at = std::string::npos;  // npos: nothing appended
  } cases[] = {
      {"value gone missing before it", "<form class= ", "<form class=\"\" " + kDefault, "form1"},
      {"empty name removed", "<form name=\"\" id=a ", "<form   id=a " + kDefault, "form1"},
      {"unclosed name stays", "<form name=\"x ", "<form name=\"x " + kDefault, "form1"},
      {"name kept", "<form name=x ", "<form name=x ", "x"},
      {"nothing appended, nothing added", "<form name=f class= ", "<form name=f class= ", "f"},
      {"a bare name goes", "<form name name=f ", "<form   name=f ", "f"},
      {"a bare and an empty name go", "<form name name='' ", "<form     " + kDefault, "form1"},
      {"a value missing once the name went", "<form class= name='' ",
       "<form class=\"\"   " + kDefault, "form1"},
      {"a value missing in front of an appended text",
       "<form class= name='' " + kAction, "<form class=\"\"   " + kAction + kDefault, "form1", 21},
      {"a value in front of the appended text is not missing", "<form name=f class=x " + kAction,
       "<form name=f class=x " + kAction, "f", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string tag = c.tag;
    EXPECT_EQ(TakeFormName(&tag, std::min(c.appended_at, tag.size())), c.form_name);
    EXPECT_EQ(tag, c.after);
  }
}

TEST(RewriteFormTag, ProcessorHookupStartsAt12863) {
  const std::string page = "<form action=\"mine.cgi\" name=f><input name=a></form>";
  FormRewrite below = Rewrite(page, false, 12862);
  EXPECT_EQ(below.page, "<form action=\"mine.cgi\" name=f ><input name=a></form>");
  FormRewrite at = Rewrite(page, false, 12863);
  EXPECT_EQ(Count(at.page, "process.cgi"), 1u);
  EXPECT_EQ(Count(at.page, "value=\"12863-2\""), 1u);
  EXPECT_EQ(at.page.find("mine.cgi"), std::string::npos);
}

TEST(RewriteFormTag, SelectedFormFollowsTheNumbering) {
  const std::string page = "<form a=1></form><FORM b=2></FORM>";
  EXPECT_NE(Rewrite(page, false, 12864, 2).page.find("<FORM b=2 " + kAction + " name=\"form1\" >"),
            std::string::npos);
  const std::string upper_first = "<FORM b=2></FORM><form a=1></form>";
  EXPECT_NE(Rewrite(upper_first, false, 12864, 1).page.find("<form a=1 " + kAction),
            std::string::npos);
  EXPECT_FALSE(Rewrite(page, false, 12864, 3).found);
  EXPECT_FALSE(Rewrite("<p>no form", false).found);
}

TEST(RewriteFormTag, RunningTwiceKeepsOneOfEach) {
  const std::string page = "<form action=\"a.cgi\" onsubmit=\"return v()\">\r\n<input name=x>";
  FormRewrite once = Rewrite(page, true, 12864, 1, false, 1);
  FormRewrite twice = Rewrite(once.page, true, 23456, 1, false, 3);
  EXPECT_EQ(Count(twice.page, "process.cgi"), 1u);
  EXPECT_EQ(Count(twice.page, "skelvane_sub"), 1u);
  EXPECT_EQ(Count(twice.page, "<input type=\"hidden\""), 1u);
  EXPECT_NE(twice.page.find("value=\"23456-3\">\r\n<input name=x>"), std::string::npos);
  EXPECT_EQ(Count(twice.page, "name=\"form1\""), 1u);
}

TEST(RewriteFormTag, EarlierAccountField) {
  const std::string field = "<input type=\"hidden\" name=\"skelvane\" value=\"11111-1\">";
  const std::string page = "<form name=f>\r\n" + field + "\r\n<input name=x>";
  // Embedded runs keep it and add none.
  FormRewrite kept = Rewrite(page, false, 12864, 1, true);
  EXPECT_EQ(kept.page, "<form name=f " + kAction + ">\r\n" + field + "\r\n<input name=x>");
  // Normal runs replace it; the line breaks around it stay.
  FormRewrite replaced = Rewrite(page, false, 12864, 1, false);
  EXPECT_EQ(replaced.page, "<form name=f " + kAction +
                               "><input type=\"hidden\" name=\"skelvane\" value=\"12864-2\">"
                               "\r\n\r\n<input name=x>");
  // Removed even without the hookup.
  EXPECT_EQ(Rewrite(page, false, 0).page, "<form name=f >\r\n\r\n<input name=x>");

  // A first hidden input with the word only in its value counts...
  const std::string by_value = "<form name=f><input type=\"hidden\" value=\"skelvane\" name=z>";
  EXPECT_EQ(Rewrite(by_value, false, 0).page, "<form name=f >");
  // ...and a first hidden input without it hides later ones.
  const std::string hidden_first =
      "<form name=f><input type=\"hidden\" name=\"other\"><input type=\"hidden\" value=\"skelvane\">";
  EXPECT_EQ(Rewrite(hidden_first, false, 0).page,
            "<form name=f >" + hidden_first.substr(13));
}

TEST(RemoveAttribute, ValueForms) {
  constexpr std::array<std::string_view, 1> kOn = {"onsubmit"};
  struct Case {
    std::string tag;
    std::string after;
  } cases[] = {
      {"<form onsubmit=\"a\" x ", "<form   x "},
      {"<form onsubmit = 'a b' x ", "<form   x "},
      {"<form onsubmit=a x ", "<form   x "},
      {"<form onsubmit=\"a x ", "<form onsubmit=\"a x "},
      {"<form onsubmit/x ", "<form  /x "},
      {"<form onsubmitx=1 ", "<form onsubmitx=1 "},
      {"<form data-onsubmit=1 onsubmit=2 ", "<form data-onsubmit=1   "},
      {"<form onsubmit=\"<?php echo \"x\"; ?>\" y ", "<form   y "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::string tag = c.tag;
    RemoveAttribute(&tag, kOn);
    EXPECT_EQ(tag, c.after);
  }
}

}  // namespace
}  // namespace skelvane
