#include "output/validation_block.h"

#include <gtest/gtest.h>

#include <string>

namespace skelvane {
namespace {

TEST(ScriptStringBody, EscapesWhatEndsTheStringOrTheScript) {
  EXPECT_EQ(ScriptStringBody("Say \"hi\""), "Say \\\"hi\\\"");
  EXPECT_EQ(ScriptStringBody("a\\b"), "a\\\\b");
  EXPECT_EQ(ScriptStringBody("1\r\n2"), "1\\r\\n2");
  EXPECT_EQ(ScriptStringBody("</script><!--"), "\\x3C/script>\\x3C!--");
  EXPECT_EQ(ScriptStringBody("caf\xe9 'x' ()-+"), "caf\xe9 'x' ()-+");
}

TEST(ScriptNumber, PlainDecimalsOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"007", "7"},   {"-0012.50", "-12.50"}, {"0", "0"},     {"000", "0"},  {"10", "10"},
      {"-0", "-0"},   {"0.5", "0.5"},         {"", "0"},      {"abc", "0"},  {"1e5", "0"},
      {"+5", "0"},    {".5", "0"},            {"5.", "0"},    {" 5", "0"},   {"5 ", "0"},
      {"1;alert(1)", "0"}, {"-", "0"},        {"1.2.3", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ScriptNumber(c.in), c.out);
  }
}

TEST(FieldReference, IdentifiersOrLookups) {
  EXPECT_EQ(FieldReference("order", "email"), "document.order.email");
  EXPECT_EQ(FieldReference("form1", "$x_1"), "document.form1.$x_1");
  EXPECT_EQ(FieldReference("form1", "items[]"),
            "document.forms[\"form1\"].elements[\"items[]\"]");
  EXPECT_EQ(FieldReference("my form", "a"), "document.forms[\"my form\"].elements[\"a\"]");
  EXPECT_EQ(FieldReference("f", "1st"), "document.forms[\"f\"].elements[\"1st\"]");
  EXPECT_EQ(FieldReference("f", "a\"]</script>"),
            "document.forms[\"f\"].elements[\"a\\\"]\\x3C/script>\"]");
}

TEST(RuleLines, GroupsOfEachType) {
  EXPECT_EQ(RuleLines("name^0^1^0^0^Field \"name\" must be filled in.", "f"),
            "b=0;\r\nerrmsg=\"Field \\\"name\\\" must be filled in.\";\r\nmin=1;\r\nmax=0;\r\n"
            "if (! skelvane_filledin(document.f.name) ) return false ;\r\n\r\n");
  EXPECT_EQ(RuleLines("email^1^1^Please enter a valid email address", "f"),
            "b=1;\r\nerrmsg=\"Please enter a valid email address\";\r\n"
            "if (! skelvane_email(document.f.email) ) return false ;\r\n\r\n");
  EXPECT_EQ(RuleLines("zip^2^5^9^-^0^Please enter a valid zip code.", "f"),
            "b=0;\r\nerrmsg=\"Please enter a valid zip code.\";\r\npunct=\"-\";\r\nmin=5;\r\n"
            "max=9;\r\nif (! skelvane_numseq(document.f.zip) ) return false ;\r\n\r\n");
  EXPECT_EQ(RuleLines("qty^3^-1.5^010^0^Bad", "f"),
            "b=0;\r\nerrmsg=\"Bad\";\r\nmin=-1.5;\r\nmax=10;\r\n"
            "if (! skelvane_number(document.f.qty) ) return false ;\r\n\r\n");
}

TEST(RuleLines, MissingAndOddValues) {
  // Values the rule does not reach are empty: numbers 0, messages "".
  EXPECT_EQ(RuleLines("a^0", "f"),
            "b=0;\r\nerrmsg=\"\";\r\nmin=0;\r\nmax=0;\r\n"
            "if (! skelvane_filledin(document.f.a) ) return false ;\r\n\r\n");
  EXPECT_EQ(RuleLines("a^0^^x^1;alert(1)^", "f"),
            "b=0;\r\nerrmsg=\"\";\r\nmin=0;\r\nmax=0;\r\n"
            "if (! skelvane_filledin(document.f.a) ) return false ;\r\n\r\n");
  for (const char* none : {"^1^0^m", "a^01^0^m", "a^ 1^0^m", "a^4^0^m", "a", "a^^0^m"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(RuleLines(none, "f"), "");
  }
}

TEST(ValidationBlock, Layout) {
  EXPECT_EQ(ValidationBlock("TEMPLATE", {"x^7^kept", "e^1^0^m"}, "f"),
            "\r\n\r\nTEMPLATE\r\n/*\r\n//SKDATA:x^7^kept:;e^1^0^m:;\r\n*/\r\n"
            "b=0;\r\nerrmsg=\"m\";\r\nif (! skelvane_email(document.f.e) ) return false ;\r\n\r\n"
            "\r\n}\r\n-->\r\n</script>\r\n<!-- SKELVANE-END -->\r\n");
}

}  // namespace
}  // namespace skelvane
