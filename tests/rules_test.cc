/*
 * Tests the caret-separated rule strings. BuildRuleString sets out each type's pieces, RuleLines
 * turns a rule into script lines, and the display text is checked both as made for a new rule and
 * as restored from a stored one. RuleList keeps each rule and its display text at the same index
 * through every edit. WriteStoredRules stores the rules in a //SKDATA comment, RestoreRules reads
 * them back, and a round trip must return them unchanged. The last two tests list the rules
 * refused for storing or building, along with the exact messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/validation_block.h"
#include "rules/rule_list.h"
#include "rules/rule_string.h"
#include "rules/stored_rules.h"

namespace skelvane {
namespace {

TEST(BuildRuleString, FieldOrderOfEachType) {
  // The params hold MIN, MAX, PUNCT, the blank flag and the message. Each type writes only its own
  // pieces: e-mail keeps just the blank flag and the message, and only the number sequence carries
  // PUNCT. A false blank flag is written as 0.
  RuleParams p{"1", "0", " ()-+", false, "Enter it."};
  EXPECT_EQ(BuildRuleString(RuleType::kFilledIn, "name", p), "name^0^1^0^0^Enter it.");
  EXPECT_EQ(BuildRuleString(RuleType::kEmail, "email", p), "email^1^0^Enter it.");
  EXPECT_EQ(BuildRuleString(RuleType::kNumberSequence, "phone", p),
            "phone^2^1^0^ ()-+^0^Enter it.");
  EXPECT_EQ(BuildRuleString(RuleType::kNumberValue, "qty", p), "qty^3^1^0^0^Enter it.");
  // Empty MIN and message stay as empty pieces, so all five carets remain; a true blank flag is
  // written as 1.
  RuleParams empty{"", "0", "", true, ""};
  EXPECT_EQ(BuildRuleString(RuleType::kFilledIn, "a", empty), "a^0^^0^1^");
}

// Values all different, so a value written into another's place shows.
TEST(BuildRuleString, EachValueReachesItsScriptLine) {
  // Every value differs, so a piece read from the wrong position would change the expected lines.
  const RuleParams p{"11", "22", "pp", true, "mm"};
  struct Case {
    RuleType type;
    const char* lines;
  } cases[] = {
      {RuleType::kFilledIn,
       "b=1;\r\nerrmsg=\"mm\";\r\nmin=11;\r\nmax=22;\r\n"
       "if (! skelvane_filledin(document.f.a) ) return false ;\r\n\r\n"},
      {RuleType::kEmail,
       "b=1;\r\nerrmsg=\"mm\";\r\n"
       "if (! skelvane_email(document.f.a) ) return false ;\r\n\r\n"},
      {RuleType::kNumberSequence,
       "b=1;\r\nerrmsg=\"mm\";\r\npunct=\"pp\";\r\nmin=11;\r\nmax=22;\r\n"
       "if (! skelvane_numseq(document.f.a) ) return false ;\r\n\r\n"},
      {RuleType::kNumberValue,
       "b=1;\r\nerrmsg=\"mm\";\r\nmin=11;\r\nmax=22;\r\n"
       "if (! skelvane_number(document.f.a) ) return false ;\r\n\r\n"},
  };
  for (const Case& c : cases) {
    const std::string rule = BuildRuleString(c.type, "a", p);
    SCOPED_TRACE(rule);
    // The second argument is the form name, which appears as document.f.a in the call. Lines
    // appear in the order b, errmsg, punct, min, max, end in CRLF, and a blank line closes each
    // rule.
    EXPECT_EQ(RuleLines(rule, "f"), c.lines);
  }
}

TEST(RuleDisplayText, MadeAndRestoredSuffixes) {
  // A newly made rule is labelled "email address", while one restored from a page reads "(email)".
  EXPECT_EQ(MadeRuleDisplayText("name", RuleType::kEmail), "name (email address)");
  EXPECT_EQ(MadeRuleDisplayText("a", RuleType::kNumberValue), "a (number value)");
  struct Case {
    const char* rule;
    const char* display;
  } cases[] = {
      {"a^0^1^0^0^m", "a (filled-in)"},       {"a^1^0^Bad address", "a (email)"},
      {"zip^2^5^9^-^0^m", "zip (number sequence)"}, {"q^3^1^0^0^m", "q (number value)"},
      {"x^7^msg", "x"},                        {"hello", "hello"},
      {"x^ 1^0^m", "x (email)"},               {"x^01^m", "x (email)"},
      {"x^abc", "x"},                          {"x^-1^m", "x"},
      {"x^4294967297^m", "x"},                 {"^1^0^m", " (email)"},
  };
  // A code with spaces or a leading zero still names a type. A code of 7, one that is not a
  // number, -1 or one too large for the type table leaves the field name bare. An empty field
  // keeps its leading space.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(RestoredRuleDisplayText(c.rule), c.display);
  }
}

TEST(RuleList, PairsStayTogether) {
  RuleList list;
  list.Append("a^1^0^m", "a (email)");
  list.Append("lastname^0^1^0^0^m", "lastname (filled-in)");
  list.Append("b^1^0^m", "b (email)");
  // Find matches whole field names, so "name" does not find "lastname", which sits at index 1.
  EXPECT_EQ(list.Find("name"), std::nullopt);
  EXPECT_EQ(list.Find("lastname"), 1u);
  list.Replace(0, "a^3^1^9^0^m", "a (number value)");
  // After the replace, index 1 is still "lastname", so removing it drops that rule and its display
  // text together.
  list.Remove(1);
  EXPECT_EQ(list.rules(), (std::vector<std::string>{"a^3^1^9^0^m", "b^1^0^m"}));
  EXPECT_EQ(list.display(), (std::vector<std::string>{"a (number value)", "b (email)"}));
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.display().empty());
}

TEST(WriteStoredRules, Layout) {
  EXPECT_EQ(WriteStoredRules({"email^1^0^Please enter a valid email address.",
                              "zip^2^5^9^-^0^Please enter a valid zip code."}),
            "/*\r\n//SKDATA:email^1^0^Please enter a valid email address.:;"
            "zip^2^5^9^-^0^Please enter a valid zip code.:;\r\n*/\r\n");
}

struct RestoreCase {
  const char* name;
  std::string page;
  std::vector<std::string> rules;
};

// Only the first marker is read, and only up to a line end: a line with no end restores nothing,
// and text after the last ":;" is dropped. A 4-byte piece is skipped, while 5-byte pieces are
// kept. When a CR comes later, the LF before it stays inside the second piece; a lone LF ends the
// line otherwise.
TEST(RestoreRules, DataLineAndPieces) {
  const RestoreCase cases[] = {
      {"no marker", "<p>nothing", {}},
      {"crlf", "x//SKDATA:a^1^0^Bad address:;\r\n", {"a^1^0^Bad address"}},
      {"no line end", "//SKDATA:a^1^0^Bad address:;", {}},
      {"lf only", "//SKDATA:a^1^0^m:;\n", {"a^1^0^m"}},
      {"tail ignored", "//SKDATA:abc^0^1^0^0^Enter it.:;tail\r\n", {"abc^0^1^0^0^Enter it."}},
      {"short piece skipped", "//SKDATA:ab^1:;abc^1:;\r\n", {"abc^1"}},
      {"empty pieces", "//SKDATA::;:;hello:;\r\n", {"hello"}},
      {"only the first marker", "//SKDATA:first:;\r\n//SKDATA:second:;\r\n", {"first"}},
      {"a later CR wins over an LF", "//SKDATA:aaaaa:;\nbbbbb:;\r\n", {"aaaaa", "\nbbbbb"}},
      {"two rules for one field", "//SKDATA:a^1^0^m:;a^0^1^0^0^n:;\r\n",
       {"a^1^0^m", "a^0^1^0^0^n"}},
  };
  for (const RestoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    RuleList list;
    RestoreRules(c.page, &list);
    EXPECT_EQ(list.rules(), c.rules);
    // Every restored rule gets a display text.
    EXPECT_EQ(list.display().size(), c.rules.size());
  }
}

TEST(RestoreRules, WriteThenRestoreGivesTheSameRules) {
  // Empty pieces, quotes, an unknown code and a rule with no caret all survive the round trip.
  const std::vector<std::string> rules = {
      "a^0^^0^0^",  "email^1^1^Please enter a valid email address",
      "p^2^10^10^ ()-+^0^Say \"phone\"", "q^3^-1.5^0^1^Field 'q' must contain a valid number.",
      "x^7^other",  "hello"};
  RuleList list;
  RestoreRules("<script>\r\n" + WriteStoredRules(rules) + "</script>", &list);
  EXPECT_EQ(list.rules(), rules);
}

TEST(WhyRuleCannotBeStored, RefusesWhatBreaksTheBlockOrTheScript) {
  struct Case {
    std::string rule;
    bool storable;
  } cases[] = {
      {"a^1^0^Plain message, with ^ and ; and : and / and *", true},
      {"a^1^0^Two\r\nlines", false},
      {"a^1^0^one\nline", false},
      {"a^1^0^x:;y", false},
      {"a^1^0^ends */ the comment", false},
      {"a^1^0^</script>", false},
      {"a^1^0^<!-- x", false},
      {"a^1^0^<SCRIPT>", false},
      {"a^1^0^a < b", true},
      {"a^1^0^<?php echo 1 ?>", false},
      {"a^1^0^<% =x %>", false},
      {"a^1^0^a <? b", false},
      {"a^1^0^100%<b", true},
      {"a^1^0^? < %", true},
      {std::string("a^1^0^nul\0byte", 14), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(!WhyRuleCannotBeStored(c.rule).has_value(), c.storable);
  }
  // The message names the text before the first caret as the field. It quotes the refused
  // sequence, or names a line break or NUL in words.
  EXPECT_EQ(*WhyRuleCannotBeStored("zip^2^5^9^-^0^a:;b"),
            "The validation rule for field \"zip\" contains \":;\", which Skelvane cannot store "
            "in the page. Please change the rule.");
  EXPECT_EQ(*WhyRuleCannotBeStored("a^1^0^x\ny"),
            "The validation rule for field \"a\" contains a line break, which Skelvane cannot "
            "store in the page. Please change the rule.");
  // The length arguments keep the NUL inside the strings, both in the rule and in the field name
  // that the message repeats.
  EXPECT_EQ(*WhyRuleCannotBeStored(std::string("n\0^1^0^x", 8)),
            std::string("The validation rule for field \"n\0\" contains a NUL byte, which Skelvane "
                        "cannot store in the page. Please change the rule.", 120));
  EXPECT_EQ(*WhyRuleCannotBeStored("a^1^0^<%= x %>"),
            "The validation rule for field \"a\" contains \"<%\", which Skelvane cannot store "
            "in the page. Please change the rule.");
}

// A rule without a field name would write no check while the form posts
// as if checked; a rule with a name and an odd type still goes through.
TEST(WhyRuleCannotBeBuilt, RefusesRulesWithoutAFieldName) {
  // "^1^0^</b>" gets the storage message, not the missing-name one, so storage is checked first. A
  // field of one space counts as a name, and "hello" with no caret still builds.
  struct Case {
    std::string rule;
    std::string why;  // "": built; "stored": WhyRuleCannotBeStored's
  } cases[] = {
      {"^0^1^0^0^m",
       "The validation rule \"^0^1^0^0^m\" has no field name, so it would check nothing. "
       "Please remove the rule or give it the name of a field."},
      {"^1^0^x", "The validation rule \"^1^0^x\" has no field name, so it would check nothing. "
                 "Please remove the rule or give it the name of a field."},
      {"", "The validation rule \"\" has no field name, so it would check nothing. Please "
           "remove the rule or give it the name of a field."},
      {"^1^0^</b>", "stored"},
      {"a^1^0^</b>", "stored"},
      {"a^0^1^0^0^m", ""},
      {"odd^7^x", ""},
      {" ^1^0^m", ""},
      {"hello", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::optional<std::string> why = WhyRuleCannotBeBuilt(c.rule);
    if (c.why.empty()) {
      // The streamed text is built only when the check fails, that is when why holds a message.
      EXPECT_FALSE(why.has_value()) << *why;
    } else {
      ASSERT_TRUE(why.has_value());
      EXPECT_EQ(*why, c.why == "stored" ? *WhyRuleCannotBeStored(c.rule) : c.why);
    }
  }
}

}  // namespace
}  // namespace skelvane
