#include "page/form_numbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

std::vector<std::string> TagTexts(std::string_view page) {
  std::vector<std::string> out;
  for (const FormTag& f : NumberForms(page)) out.emplace_back(FormTagText(page, f));
  return out;
}

struct NumberingCase {
  const char* name;
  std::string page;
  std::vector<std::string> forms;  // tag texts in numbering order
};

TEST(NumberForms, WhatCountsAsAFormStartTag) {
  const NumberingCase cases[] = {
      {"bare form", "<form>x</form>", {"<form>"}},
      {"line break after name", "<form\r\naction=x>", {"<form\r\naction=x>"}},
      {"tab and form feed", "<form\taction=x><FORM\fb>", {"<form\taction=x>", "<FORM\fb>"}},
      {"mixed case is no form", "<Form action=x>", {}},
      {"longer name is no form", "<formx a><forms>", {}},
      {"page breaks off in the name", "<form", {}},
      {"page breaks off inside the tag", "<p><form action=x", {}},
      {"unclosed quote is no form", "<form a=\"x>y", {}},
      {"gt inside quotes is part of the tag",
       "<form action='a.cgi' onsubmit='return x>0'>",
       {"<form action='a.cgi' onsubmit='return x>0'>"}},
      {"php action", "<form action=\"<?php echo $a; ?>\">", {"<form action=\"<?php echo $a; ?>\">"}},
  };
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TagTexts(c.page), c.forms);
  }
}

TEST(NumberForms, CommentsScriptsAndStylesHoldNoForms) {
  const NumberingCase cases[] = {
      {"commented out", "<!-- <form a> --><form b>", {"<form b>"}},
      {"comment end must follow its start", "<!--><form a>--><form b>", {"<form b>"}},
      {"written by a script", "<script>document.write(\"<FORM a>\")</script><form b>", {"<form b>"}},
      {"script end in any case", "<SCRIPT type=x>'<form a>'</Script ><form b>", {"<form b>"}},
      {"script with slash", "<script/>'<form a>'</script><form b>", {"<form b>"}},
      {"style element", "<style>p{}/*<form a>*/</style><form b>", {"<form b>"}},
      {"comment open inside script is no comment",
       "<script>var s='<!--';</script><form b>", {"<form b>"}},
      {"script open inside comment is no script", "<!-- <script> --><form b>", {"<form b>"}},
      {"scripts is not script", "<scripts><form a>", {"<form a>"}},
      {"unclosed comment runs to the end", "<form a><!-- <form b>", {"<form a>"}},
      {"unclosed script runs to the end", "<form a><script> <form b>", {"<form a>"}},
  };
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TagTexts(c.page), c.forms);
  }
}

TEST(NumberForms, LowerCaseFormsComeFirst) {
  EXPECT_EQ(TagTexts("<FORM x=1></FORM> <form y=2></form> <FORM z=3> <form w=4>"),
            (std::vector<std::string>{"<form y=2>", "<form w=4>", "<FORM x=1>", "<FORM z=3>"}));
}

TEST(HoldsSeveralForms, OnlyFormsAfterFormOneCount) {
  EXPECT_FALSE(HoldsSeveralForms(NumberForms("<p>no form")));
  EXPECT_FALSE(HoldsSeveralForms(NumberForms("<form a>")));
  // The upper-case form stands in front of form 1, so no dialog is needed.
  EXPECT_FALSE(HoldsSeveralForms(NumberForms("<FORM x=1></FORM><form y=2></form>")));
  EXPECT_TRUE(HoldsSeveralForms(NumberForms("<form y=1></form><FORM x=2></FORM>")));
  EXPECT_TRUE(HoldsSeveralForms(NumberForms("<form a=1><form b=2>")));
}

}  // namespace
}  // namespace skelvane
