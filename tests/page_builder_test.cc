/*
 * Tests BuildUpdatedPage, which takes a page, a script template and the user's choices. It returns
 * the page with a validation block in the head or in front of the form, and the chosen form tag
 * rewritten with the processor action. The tag also gets a submit hook when there are rules, and
 * an account field is placed behind it, while webbot comments and earlier blocks are removed. A
 * result either holds the whole new page with ok set, or an error and an empty page, so a refusal
 * changes nothing. Each result also lists its changes as spans of the old and new page, which
 * ExpectExactChanges replays.
 */
#include "output/page_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "change_check.h"
#include "output/form_tag_rewrite.h"
#include "output/validation_block.h"
#include "rules/stored_rules.h"
#include "test_text.h"

namespace skelvane {
namespace {

// Only the opening marker and one byte: enough for the tests to find where the block starts and
// tell it from the page.
const std::string kTemplate = "<!-- SKELVANE-BEGIN -->T";

// Every caller shares the fixed template and form number 1; only the page, the rules, the account
// text and the before-the-form choice vary.
BuildResult Build(std::string_view page, std::vector<std::string> rules,
                  std::string_view account = "12864", bool script_before_form = false) {
  BuildRequest request;
  request.page = page;
  request.script_template = kTemplate;
  request.choices.account_text = account;
  request.choices.form_number = 1;
  request.choices.rules = std::move(rules);
  request.choices.script_before_form = script_before_form;
  return BuildUpdatedPage(request);
}

TEST(BuildUpdatedPage, WholePage) {
  const std::string page =
      "<html><head><title>T</title></head>\r\n<body><!--webbot bot=\"x\" -->"
      "<form name=\"order\" action=\"m.php\"><input name=email></form></body></html>";
  BuildResult r = Build(page, {"email^1^0^Bad \"address\""});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.page,
            "<html><head><title>T</title>\r\n\r\n<!-- SKELVANE-BEGIN -->T\r\n"
            "/*\r\n//SKDATA:email^1^0^Bad \"address\":;\r\n*/\r\n"
            "b=0;\r\nerrmsg=\"Bad \\\"address\\\"\";\r\n"
            "if (! skelvane_email(document.order.email) ) return false ;\r\n\r\n"
            "\r\n}\r\n-->\r\n</script>\r\n<!-- SKELVANE-END -->\r\n"
            "</head>\r\n<body><form name=\"order\"   " +
                std::string(kProcessorActionText) + std::string(kSubmitHookText) +
                "><input type=\"hidden\" name=\"skelvane\" value=\"12864-1\">"
                "<input name=email></form></body></html>");
}

struct HeadCase {
  const char* name;
  std::string page;
  std::string before_block;  // the block stands right in front of this
};

TEST(BuildUpdatedPage, WhereTheBlockGoes) {
  // A head end tag is looked for in lower case first and then in upper case only; with neither, a
  // head is inserted in front of the body tag.
  const HeadCase cases[] = {
      {"upper-case head end", "<HEAD></HEAD><BODY><form>", "</HEAD><BODY>"},
      {"lower before upper", "<HEAD></HEAD><head></head><form>", "</head><form "},
      {"body without head end", "<BODY><form>", "</head><BODY>"},
      {"mixed-case head end is not found", "<head></Head><body><form>", "</head><body>"},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildResult r = Build(c.page, {"a^1^0^m"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.page.find(std::string(kBlockEndText) + c.before_block), std::string::npos)
        << r.page;
  }
  // The inserted head opens the page because the body tag stood first; it writes "<head>" and two
  // blanks in front of the block.
  BuildResult inserted = Build("<BODY><form>", {"a^1^0^m"});
  EXPECT_EQ(inserted.page.find("<head>  \r\n\r\n<!-- SKELVANE-BEGIN"), 0u);
}

TEST(BuildUpdatedPage, NoHeadNoBody) {
  // Rules need a place for the block, and a page with neither head end nor body tag gets none
  // unless the before-the-form choice is set.
  BuildResult r = Build("<form><input name=a>", {"a^1^0^m"});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kMissingHeadMessage);
  EXPECT_TRUE(r.page.empty());
  // Without rules no block is needed, so the same page builds and its tag is still rewritten.
  BuildResult without_rules = Build("<form><input name=a>", {});
  ASSERT_TRUE(without_rules.ok);
  EXPECT_EQ(Count(without_rules.page, "process.cgi"), 1u);
}

// A page without head or body (an include file) may take the block right
// in front of the form's start tag; a page with either takes no notice.
TEST(BuildUpdatedPage, ScriptBeforeTheForm) {
  struct Case {
    const char* name;
    std::string page;
    std::string before_block;  // the page's bytes in front of the block
    std::string form_name;
  } cases[] = {
      {"include file", "<p>Order</p>\r\n<form name=f><input name=a></form>", "<p>Order</p>\r\n",
       "f"},
      {"form first", "<form><input name=a></form>", "", "form1"},
      {"webbot comment in front of the form", "<p>x</p><!--webbot bot=\"y\" --><form name=f>",
       "<p>x</p>", "f"},
      {"server code in front of the form", "<?php if ($x) { ?>\n<form name=f>",
       "<?php if ($x) { ?>\n", "f"},
  };
  const std::vector<std::string> rules = {"a^1^0^m"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each of these pages is refused without the choice, which shows the builder finds no head or
    // body in any of them.
    EXPECT_EQ(Build(c.page, rules).error, kMissingHeadMessage);
    const BuildResult r = Build(c.page, rules, "12864", true);
    ASSERT_TRUE(r.ok) << r.error;
    // An unnamed form is referred to as form1 in the block, and a webbot comment in front of the
    // tag is removed, so the block follows the bytes before it directly.
    const std::string head = c.before_block + ValidationBlock(kTemplate, rules, c.form_name);
    ASSERT_TRUE(r.page.starts_with(head)) << r.page;
    // Behind the block: the page built without rules, the tag with the
    // submit hook that rules bring.
    std::string rest = r.page.substr(head.size());
    EXPECT_TRUE(rest.starts_with("<form")) << rest;
    const size_t hook = rest.find(kSubmitHookText);
    ASSERT_NE(hook, std::string::npos);
    rest.erase(hook, kSubmitHookText.size());
    const BuildResult no_rules = Build(c.page, {});
    ASSERT_TRUE(no_rules.ok);
    // The choice therefore only moves the block in front of the tag; otherwise the page is what a
    // build without rules makes.
    EXPECT_EQ(c.before_block + rest, no_rules.page);
  }

  // With a head end tag or a body tag the choice changes nothing; without
  // rules there is no block to place.
  const struct {
    const char* name;
    std::string page;
    std::vector<std::string> rules;
  } unchanged[] = {
      {"head end tag", "<head></head><p><form>", rules},
      {"body tag", "<BODY><p><form>", rules},
      {"no rules", "<p><form>", {}},
  };
  for (const auto& c : unchanged) {
    SCOPED_TRACE(c.name);
    const BuildResult with = Build(c.page, c.rules, "12864", true);
    const BuildResult without = Build(c.page, c.rules);
    ASSERT_TRUE(with.ok && without.ok) << with.error << without.error;
    EXPECT_EQ(with.page, without.page);
  }
}

// The block that stands right in front of the form's tag neither holds nor
// cuts the tag: a later build replaces it, and one without the choice is
// refused as at first.
TEST(BuildUpdatedPage, ScriptBeforeTheFormBuiltAgain) {
  const std::string page = "<?php include 'top.php'; ?>\n<form name=f><input name=a></form>\n";
  const BuildResult once = Build(page, {"a^1^0^m"}, "12864", true);
  ASSERT_TRUE(once.ok) << once.error;
  // The rebuild needs the choice again, since the page still has no head or body; a different rule
  // tells the new //SKDATA line from the old.
  const BuildResult twice = Build(once.page, {"a^0^1^0^0^n"}, "12864", true);
  ASSERT_TRUE(twice.ok) << twice.error;
  EXPECT_EQ(Count(twice.page, "SKELVANE-BEGIN"), 1u);
  EXPECT_EQ(Count(twice.page, "SKELVANE-END"), 1u);
  EXPECT_EQ(Count(twice.page, "//SKDATA:"), 1u);
  EXPECT_NE(twice.page.find("//SKDATA:a^0^1^0^0^n:;"), std::string::npos);
  // The new block still ends right in front of the rewritten tag, so removing the earlier block
  // did not reach into the tag.
  EXPECT_NE(twice.page.find(std::string(kBlockEndText) + "<form name=f "), std::string::npos)
      << twice.page;
  // The tag is not rewritten a second time: one action, one hook and one account field.
  EXPECT_EQ(Count(twice.page, "process.cgi"), 1u);
  EXPECT_EQ(Count(twice.page, "return skelvane_sub()"), 1u);
  EXPECT_EQ(Count(twice.page, "name=\"skelvane\""), 1u);

  // The built page is no more placeable than the first one was.
  const BuildResult refused = Build(once.page, {"a^1^0^m"});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error, kMissingHeadMessage);
  // Without rules the block goes, and nothing needs a place.
  const BuildResult cleared = Build(once.page, {});
  ASSERT_TRUE(cleared.ok) << cleared.error;
  EXPECT_EQ(Count(cleared.page, "SKELVANE"), 0u);
}

TEST(BuildUpdatedPage, BuildingTwiceLeavesOneBlock) {
  const std::string page = "<head>\r\n</head><form><input name=a></form>";
  BuildResult once = Build(page, {"a^1^0^m"});
  ASSERT_TRUE(once.ok);
  // A different rule on the rebuild tells the new //SKDATA line from the old one.
  BuildResult twice = Build(once.page, {"a^0^1^0^0^n"});
  ASSERT_TRUE(twice.ok);
  EXPECT_EQ(Count(twice.page, "SKELVANE-BEGIN"), 1u);
  EXPECT_EQ(Count(twice.page, "//SKDATA:"), 1u);
  EXPECT_NE(twice.page.find("//SKDATA:a^0^1^0^0^n:;"), std::string::npos);
  EXPECT_EQ(Count(twice.page, "process.cgi"), 1u);
  EXPECT_EQ(Count(twice.page, "return skelvane_sub()"), 1u);
  // The line breaks that stood around the first block stay.
  EXPECT_NE(twice.page.find("<head>\r\n\r\n\r\n\r\n\r\n\r\n<!-- SKELVANE-BEGIN"), std::string::npos);

  // Without rules the earlier block still goes, the earlier hook stays.
  BuildResult cleared = Build(once.page, {});
  ASSERT_TRUE(cleared.ok);
  EXPECT_EQ(Count(cleared.page, "SKELVANE"), 0u);
  EXPECT_EQ(Count(cleared.page, "return skelvane_sub()"), 1u);
}

TEST(BuildUpdatedPage, EarlierBlockWithoutEndStays) {
  const std::string page = "<head><!-- SKELVANE-BEGIN --> x</head><form>";
  // A BEGIN marker with no END behind it is not taken as an earlier block, so the new block is
  // added beside it.
  BuildResult r = Build(page, {"a^1^0^m"});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Count(r.page, "SKELVANE-BEGIN"), 2u);
}

// A rule without a field name would check nothing while the form posts as
// if checked; one with a name and a code that names no type is stored and
// checks nothing, as the page holds it.
TEST(BuildUpdatedPage, RulesWithoutAFieldNameAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> rules;
    bool ok;
  } cases[] = {
      {"no field name", {"^0^1^0^0^m"}, false},
      {"no field name after a good rule", {"a^1^0^ok", "^1^0^m"}, false},
      {"empty rule", {""}, false},
      {"code that names no type", {"a^7^x"}, true},
      {"no code", {"hello"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One page has a head and one has none, and the choice is set for both, so placement never
    // decides the outcome.
    for (const std::string page : {"<head></head><form name=f>", "<form name=f>"}) {
      SCOPED_TRACE(page);
      const BuildResult r = Build(page, c.rules, "12864", true);
      EXPECT_EQ(r.ok, c.ok) << r.error;
      if (!c.ok) {
        // The last rule is the bad one in every refused case; value_or makes the comparison fail
        // if WhyRuleCannotBeBuilt passes it.
        EXPECT_EQ(r.error, WhyRuleCannotBeBuilt(c.rules.back()).value_or("(built)"));
        EXPECT_NE(r.error.find("has no field name"), std::string::npos);
        EXPECT_TRUE(r.page.empty());
        continue;
      }
      // An accepted rule without a usable code is still stored in its //SKDATA line, but no check
      // is written for it.
      EXPECT_NE(r.page.find("//SKDATA:" + c.rules[0] + ":;"), std::string::npos);
      EXPECT_EQ(r.page.find("if (!"), std::string::npos);
    }
  }
}

TEST(BuildUpdatedPage, RefusalsChangeNothing) {
  BuildResult bad_rule = Build("<head></head><form>", {"a^1^0^ok", "zip^2^5^9^-^0^a */ b"});
  EXPECT_FALSE(bad_rule.ok);
  EXPECT_NE(bad_rule.error.find("\"zip\""), std::string::npos);
  EXPECT_TRUE(bad_rule.page.empty());

  BuildRequest gone;
  gone.page = "<head></head><form a></form>";
  gone.script_template = kTemplate;
  // The page holds one form, so form 2 cannot be found.
  gone.choices.selected_form = 2;
  gone.choices.account_text = "12864";
  BuildResult r = BuildUpdatedPage(gone);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, kFormGoneMessage);
}

TEST(BuildUpdatedPage, NulBytesAreKeptInPageAndTemplate) {
  using namespace std::string_literals;
  BuildRequest request;
  // The s suffix keeps the NUL bytes in the literals, which would otherwise end at the first one.
  request.page = "<head>\0</head><form>\0<!--webbot-->\0tail"s;
  const std::string tmpl = "<!-- SKELVANE-BEGIN -->T\0more"s;
  request.script_template = tmpl;
  request.choices.account_text = "12864";
  request.choices.rules = {"a^1^0^m"};
  BuildResult r = BuildUpdatedPage(request);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.page.substr(0, 7), "<head>\0"s);
  EXPECT_NE(r.page.find("T\0more\r\n/*"s), std::string::npos);
  // The page ends with the placed field's closing ">", then the NUL that followed the form tag,
  // then the NUL that followed the removed webbot comment.
  EXPECT_TRUE(r.page.ends_with(">\0\0tail"s));
  EXPECT_EQ(r.page.find("webbot"), std::string::npos);
}

TEST(BuildUpdatedPage, EarlierBlockHoldingTheFormStopsTheBuild) {
  const std::string begin = "<!-- SKELVANE-BEGIN -->";
  const std::string end = "<!-- SKELVANE-END -->";
  struct Case {
    const char* name;
    std::string page;
    bool ok;
    // Most cases expect this error; the case with the whole form inside the block gives its own.
    std::string_view error = kBlockCutsFormTagMessage;
  } cases[] = {
      {"form inside the block",
       "<head>" + begin + "<form name=f><input name=a></form>" + end + "</head>", false,
       kBlockHoldsFormMessage},
      {"block begins inside the tag",
       "<head></head><form title=\"" + begin + "\"><input name=a></form>" + end, false},
      {"block ends inside the tag",
       "<head>" + begin + "</head><form title=\"" + end + "\"><input name=a></form>", false},
      {"block inside a value of the tag",
       "<head></head><form title=\"" + begin + end + "\" name=f><input name=a></form>", false},
      {"block ends right before the tag",
       "<head>" + begin + "x" + end + "</head><form name=f><input name=a></form>", true},
      {"block after the form", "<head></head><form name=f></form>" + begin + "x" + end, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier block is removed whether or not there are rules, so its overlap with the form is
    // checked in both builds.
    for (bool rules : {false, true}) {
      BuildResult r = Build(c.page, rules ? std::vector<std::string>{"a^1^0^m"}
                                          : std::vector<std::string>{});
      EXPECT_EQ(r.ok, c.ok) << r.error;
      if (c.ok) {
        // In the accepted cases the earlier block is gone.
        EXPECT_EQ(r.page.find("x" + end), std::string::npos);
      } else {
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.page, "");
      }
    }
  }
}

// A webbot opener inside the form's tag once took the rest of the tag and
// the fields with it.
TEST(BuildUpdatedPage, WebbotOpenerInsideTheFormTagStays) {
  const std::string page =
      "<head></head><!--webbot a--><form title=\"<!--webbot x\" action=a><input name=a>--><!--webbot b-->";
  BuildResult r = Build(page, {"a^1^0^m"});
  ASSERT_TRUE(r.ok) << r.error;
  // The quoted title keeps its opener and the action follows it, so the tag was read to its real
  // end.
  EXPECT_NE(r.page.find("<form title=\"<!--webbot x\"   " + std::string(kProcessorActionText)),
            std::string::npos);
  EXPECT_NE(r.page.find("<input name=a>-->"), std::string::npos);
  EXPECT_EQ(r.page.find("<!--webbot a"), std::string::npos);
  EXPECT_EQ(r.page.find("<!--webbot b"), std::string::npos);
}

TEST(BuildUpdatedPage, WideEncodingIsRefused) {
  using namespace std::string_literals;
  // A big-endian byte-order mark is refused even without rules, rather than rewriting bytes the
  // builder cannot read.
  BuildResult r = Build("\xFE\xFF\0<\0h\0e\0a\0d\0>\0<form >"s, {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error,
            "This page is saved as UTF-16 (big-endian), which Skelvane cannot read. Please save "
            "the page as UTF-8 and try again.");
}

TEST(BuildUpdatedPage, AccountText) {
  struct Case {
    const char* text;
    bool hooked;
    const char* value;
  } cases[] = {
      {"12864", true, "12864-1"}, {" 12864x", true, "12864-1"}, {"12863", true, "12863-1"},
      {"12862", false, ""},        {"", false, ""},               {"abc", false, ""},
      {"100000", true, "100000-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    BuildResult r = Build("<form>", {}, c.text);
    ASSERT_TRUE(r.ok);
    // Without a hook the tag gets no processor action, and the account field is not looked for.
    EXPECT_EQ(Count(r.page, "process.cgi"), c.hooked ? 1u : 0u);
    if (c.hooked) {
      EXPECT_NE(r.page.find(std::string("value=\"") + c.value + "\""), std::string::npos);
    }
  }
}

// A change as its texts: what it took from the page and what it wrote.
// "TAG" stands for a rewritten form tag, "BLOCK" for the validation block.
struct ChangeText {
  ChangeKind kind;
  std::string original;
  std::string result;
};

// What an earlier run left in a page.
const std::string kEarlierField = "<input type=\"hidden\" name=\"skelvane\" value=\"1-1\">";
// Both differ from anything this test writes (account 1 rather than 12864), so a leftover would
// show.
const std::string kEarlierBlock = "<!-- SKELVANE-BEGIN -->\r\nold\r\n<!-- SKELVANE-END -->";

TEST(BuildUpdatedPage, ChangesAsMade) {
  using K = ChangeKind;
  // The field the build places for account 12864 and form 1.
  const std::string hidden = HiddenAccountField(12864, 1);
  // Changes are listed in page order: the new field comes before the removal of an earlier one,
  // even right behind the tag. An embedded run places no field and keeps the old one, and an
  // inserted head gives one change on each side of the block. Removing "<!--webbot 1-->" joins
  // "<!--web" and "bot 2-->" into another webbot comment, so the whole text counts as one removal.
  struct Case {
    const char* name;
    std::string page;
    bool rules;
    bool embedded;
    std::vector<ChangeText> changes;
    bool script_before_form = false;
  } cases[] = {
      {"whole page",
       "<html><head><title>T</title></head>\r\n<body><!--webbot bot=\"x\" -->"
       "<form name=\"order\" action=\"m.php\"><input name=email></form></body></html>",
       true, false,
       {{K::kValidationBlockInserted, "", "BLOCK"},
        {K::kWebbotCommentRemoved, "<!--webbot bot=\"x\" -->", ""},
        {K::kFormTagRewritten, "<form name=\"order\" action=\"m.php\">", "TAG"},
        {K::kAccountFieldPlaced, "", hidden}}},
      {"earlier account field far behind the tag",
       "<form><p>x</p>\r\n" + kEarlierField + "<input name=a>", false, false,
       {{K::kFormTagRewritten, "<form>", "TAG"},
        {K::kAccountFieldPlaced, "", hidden},
        {K::kEarlierAccountFieldRemoved, kEarlierField, ""}}},
      {"earlier account field right behind the tag", "<form>" + kEarlierField + "x", false, false,
       {{K::kFormTagRewritten, "<form>", "TAG"},
        {K::kAccountFieldPlaced, "", hidden},
        {K::kEarlierAccountFieldRemoved, kEarlierField, ""}}},
      {"embedded run keeps the earlier field", "<form>" + kEarlierField + "x", false, true,
       {{K::kFormTagRewritten, "<form>", "TAG"}}},
      {"earlier block gives way to the new one", "<head>" + kEarlierBlock + "</head><form>", true,
       false,
       {{K::kEarlierBlockRemoved, kEarlierBlock, ""},
        {K::kValidationBlockInserted, "", "BLOCK"},
        {K::kFormTagRewritten, "<form>", "TAG"},
        {K::kAccountFieldPlaced, "", hidden}}},
      {"head inserted around the block", "<body><form>", true, false,
       {{K::kHeadInserted, "", "<head>  "},
        {K::kValidationBlockInserted, "", "BLOCK"},
        {K::kHeadInserted, "", "</head>"},
        {K::kFormTagRewritten, "<form>", "TAG"},
        {K::kAccountFieldPlaced, "", hidden}}},
      {"webbot comments joined by a removal are one change",
       "<form>a<!--web<!--webbot 1-->bot 2-->b", false, false,
       {{K::kFormTagRewritten, "<form>", "TAG"},
        {K::kAccountFieldPlaced, "", hidden},
        {K::kWebbotCommentRemoved, "<!--web<!--webbot 1-->bot 2-->", ""}}},
      {"block in front of the form", "<p>x</p><!--webbot a--><form>", true, false,
       {{K::kWebbotCommentRemoved, "<!--webbot a-->", ""},
        {K::kValidationBlockBeforeForm, "", "BLOCK"},
        {K::kFormTagRewritten, "<form>", "TAG"},
        {K::kAccountFieldPlaced, "", hidden}},
       true},
      // An opener inside the tag's title is no comment: tag and field stay.
      {"webbot opener inside the tag", "<form title=\"<!--webbot\"><input name=a>-->rest",
       false, false,
       {{K::kFormTagRewritten, "<form title=\"<!--webbot\">", "TAG"},
        {K::kAccountFieldPlaced, "", hidden}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildRequest request;
    request.page = c.page;
    request.script_template = kTemplate;
    request.choices.account_text = "12864";
    request.choices.embedded = c.embedded;
    request.choices.script_before_form = c.script_before_form;
    if (c.rules) request.choices.rules = {"a^1^0^m"};
    const BuildResult r = BuildUpdatedPage(request);
    ASSERT_TRUE(r.ok) << r.error;
    // ExpectExactChanges replays the spans on the old page and must arrive at the new one; the
    // loop then checks each change's kind, order and texts.
    ExpectExactChanges(c.page, r.page, r.changes);
    ASSERT_EQ(r.changes.size(), c.changes.size());
    for (size_t i = 0; i < c.changes.size(); ++i) {
      SCOPED_TRACE("change " + std::to_string(i));
      const PageChange& got = r.changes[i];
      const ChangeText& want = c.changes[i];
      EXPECT_EQ(got.kind, want.kind);
      // Original spans index the old page, result spans the new one.
      EXPECT_EQ(c.page.substr(got.original.begin, got.original.end - got.original.begin),
                want.original);
      const std::string written = r.page.substr(got.result.begin, got.result.end - got.result.begin);
      // Rewritten tags and blocks hold template and processor text, so only their edges are
      // checked.
      if (want.result == "TAG") {
        EXPECT_TRUE(written.starts_with("<form") && written.ends_with(">") &&
                    written.find(kProcessorActionText) != std::string::npos)
            << written;
      } else if (want.result == "BLOCK") {
        EXPECT_TRUE(written.starts_with("\r\n\r\n" + kTemplate) && written.ends_with(kBlockEndText))
            << written;
      } else {
        EXPECT_EQ(written, want.result);
      }
    }
  }
}

TEST(BuildUpdatedPage, ChangesReplayOnAnyPage) {
  // The pieces join into tags, comments, markers and earlier fields; split openers and an open
  // title quote let random joins make comments that form across removals and tags cut by markers.
  const std::string pieces[] = {
      "<head>", "</head>", "<body>", "<form name=f>", "<form title=\"", "\">", "<form>",
      "<!--webbot x-->", "<!--web", "bot", "-->", "<!-- SKELVANE-BEGIN -->",
      "<!-- SKELVANE-END -->", "<input type=\"hidden\" name=\"skelvane\" value=\"1-1\">",
      "\r\n", "\n", "x", "<input name=a>"};
  // A fixed seed makes every run see the same 3000 pages.
  std::mt19937 rng(3);
  size_t built = 0;
  for (int round = 0; round < 3000; ++round) {
    BuildRequest request;
    // Between 0 and 23 pieces, so the empty page is tried too.
    for (size_t n = rng() % 24; n > 0; --n) request.page += pieces[rng() % std::size(pieces)];
    request.script_template = kTemplate;
    request.choices.selected_form = 1 + static_cast<int>(rng() % 2);
    request.choices.account_text = rng() % 4 == 0 ? "5" : "12864";
    request.choices.embedded = rng() % 4 == 0;
    if (rng() % 2 == 0) request.choices.rules = {"a^1^0^m"};
    request.choices.script_before_form = rng() % 2 == 0;
    const std::string page = request.page;
    const BuildResult r = BuildUpdatedPage(request);
    // Refused builds carry no changes and are skipped; the count below makes sure enough rounds
    // still built.
    if (!r.ok) continue;
    ++built;
    SCOPED_TRACE(page);
    ExpectExactChanges(page, r.page, r.changes);
    // Stops at the first failing page so its trace is not buried under later ones.
    if (HasFailure()) return;
  }
  EXPECT_GT(built, 1000u);
}

}  // namespace
}  // namespace skelvane
