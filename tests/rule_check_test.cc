// The C++ checks of the rule types against a table of values, and the same
// table run through the page's own script (the template and the generated
// rule lines, in node), so that the two cannot drift apart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/json_text.h"
#include "cli_run.h"
#include "json_reader.h"
#include "output/validation_block.h"
#include "standin/page_charset.h"
#include "standin/rule_check.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

struct Case {
  std::string rule;
  std::string value;  // UTF-8, as the field holds it
  bool passes;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Filled in: characters are code points, counted after trimming.
      {"n^0^2^5^0^m", "ab", true},
      {"n^0^2^5^0^m", "a", false},
      {"n^0^2^5^0^m", "abcdef", false},
      {"n^0^2^5^0^m", "  ab \t\n", true},
      {"n^0^2^5^0^m", "\xC2\xA0" "a\xE3\x80\x80", false},  // NBSP and U+3000 trimmed: 1 left
      {"n^0^2^5^0^m", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true},  // two emoji: 2, not 4
      {"n^0^2^5^0^m", "", false},
      {"n^0^2^5^0^m", "   ", false},
      {"n^0^2^0^0^m", std::string(500, 'x'), true},  // MAX 0: no maximum
      {"n^0^5^9^1^m", "", true},                      // blank allowed whatever MIN
      {"n^0^5^9^1^m", "abc", false},
      {"n^0^x^2^0^m", "ab", true},                    // MIN that is no number: 0
      {"n^0^02^3^0^m", "a", false},                   // "02" is 2
      // E-mail.
      {"e^1^0^m", "ann@example.org", true},
      {"e^1^0^m", " ann.o'neil+x@mail.example.co ", true},
      {"e^1^0^m", "a@b.c", true},
      {"e^1^0^m", "ann@example", false},
      {"e^1^0^m", "ann@@example.org", false},
      {"e^1^0^m", "a b@example.org", false},
      {"e^1^0^m", "@example.org", false},
      {"e^1^0^m", "ann@-example.org", false},
      {"e^1^0^m", "ann@example-.org", false},
      {"e^1^0^m", "ann@example..org", false},
      {"e^1^0^m", "ann@example.org.", false},
      {"e^1^0^m", "ann@exa_mple.org", false},
      {"e^1^0^m", "ann@" + std::string(63, 'a') + ".org", true},
      {"e^1^0^m", "ann@" + std::string(64, 'a') + ".org", false},
      {"e^1^0^m", "j\xC3\xB6rg@example.org", false},      // the local part is ASCII
      {"e^1^0^m", "ann@b\xC3\xBC" "cher.de", true},       // an international domain
      {"e^1^0^m", "ann@\xE6\x97\xA5\xE6\x9C\xAC.jp", true},
      {"e^1^0^m", "ann@b\xE2\x86\x92" "c.de", false},     // an arrow is no letter
      {"e^1^0^m", "ann@\xC3\xBC.123", false},             // a last label of digits
      {"e^1^0^m", "", false},
      {"e^1^1^m", "", true},
      // Digit sequence.
      {"p^2^7^15^-+ ()^1^m", "+1 (555) 123-4567", true},
      {"p^2^7^15^-+ ()^1^m", "555-12", false},
      {"p^2^7^15^-+ ()^1^m", "123456a7", false},
      {"p^2^7^15^-+ ()^1^m", "", true},
      {"p^2^7^15^-+ ()^1^m", "1234567890123456", false},
      {"z^2^0^0^-^0^m", "--", false},                    // punctuation alone: no digit
      {"z^2^0^0^-^0^m", "1", true},
      {"z^2^0^0^-^0^m", "\xD9\xA3", false},              // an Arabic-Indic digit is no digit
      {"z^2^1^0^\xC2\xB7^0^m", "1\xC2\xB7" "2", true},   // PUNCT beyond ASCII
      {"z^2^1^0^\xF0\x9F\x98\x80^0^m", "1\xF0\x9F\x98\x80" "2", true},
      {"z^2^1^0^\xF0\x9F\x98\x80^0^m", "1\xF0\x9F\x98\x83" "2", false},
      // Number value.
      {"q^3^1^99^0^m", "1", true},
      {"q^3^1^99^0^m", "99", true},
      {"q^3^1^99^0^m", " 42 ", true},
      {"q^3^1^99^0^m", "1.", true},
      {"q^3^1^99^0^m", "100", false},
      {"q^3^1^99^0^m", "0", false},
      {"q^3^1^99^0^m", ".5", false},
      {"q^3^1^99^0^m", "+5", false},
      {"q^3^1^99^0^m", "1e1", false},
      {"q^3^1^99^0^m", "1,5", false},
      {"q^3^1^99^0^m", "\xD9\xA3", false},
      {"q^3^1^99^0^m", "", false},
      {"q^3^-5^5^1^m", "-.5", true},
      {"q^3^-5^5^1^m", "-5", true},
      {"q^3^-5^5^1^m", "-6", false},
      {"q^3^-5^5^1^m", "-", false},
      {"q^3^-5^5^1^m", "", true},
      {"q^3^0^0^0^m", "123456789012", true},             // MAX 0: no maximum
      {"q^3^1.5^2.5^0^m", "2.5", true},
      {"q^3^1.5^2.5^0^m", "2.51", false},
  };
  return cases;
}

TEST(RuleCheck, EachTypeAsThePageChecksIt) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.rule + " on '" + c.value + "'");
    const std::optional<RuleCheck> check = RuleCheck::For(c.rule, "UTF-8");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Passes(DecodeText(c.value, "UTF-8")), c.passes);
  }
}

TEST(RuleCheck, NoneWhereThePageWritesNoCheck) {
  for (const char* rule : {"^0^1^2^0^m", "x^9^1", "x^02^1^2^0^m", "x^ 1^0^m", "x"}) {
    SCOPED_TRACE(rule);
    EXPECT_FALSE(RuleCheck::For(rule, "UTF-8"));
  }
  const std::optional<RuleCheck> check = RuleCheck::For("zip^2^5^9^-^0^Bad zip", "UTF-8");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->field(), "zip");
  EXPECT_EQ(check->row().type, RuleType::kNumberSequence);
  EXPECT_EQ(check->message(), "Bad zip");
}

TEST(RuleCheck, PunctuationIsReadInThePagesCharacterSet) {
  // "\xB7" is the middle dot in windows-1252, no valid UTF-8.
  const std::optional<RuleCheck> latin = RuleCheck::For("z^2^1^0^\xB7^0^m", "windows-1252");
  ASSERT_TRUE(latin);
  EXPECT_TRUE(latin->Passes(DecodeText("1\xB7" "2", "windows-1252")));
  EXPECT_FALSE(latin->Passes(DecodeText("1-2", "windows-1252")));
}

TEST(TrimScriptSpace, AsJavaScriptsTrim) {
  EXPECT_EQ(TrimScriptSpace(u"\t\v\f \u00A0\uFEFF\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000"
                            u"a b\r\n"),
            u"a b");
  EXPECT_EQ(TrimScriptSpace(u"\u200Ba\u0085"), u"\u200Ba\u0085");  // not white space to it
}

// The script that the page runs: the template's code behind its opening
// lines, the rule's generated lines, and stand-ins for the few browser
// objects the checks touch. A failing check reports, and its first touch
// of the field's attributes ends the run with "FAILED".
constexpr char kHarness[] = R"JS(
const fs = require("fs");
const vm = require("vm");
const cases = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
const results = cases.map(function (c) {
  const field = { nodeType: 1, tagName: "INPUT", type: "text", value: c.value, name: c.field,
    matches: function () { return false; },
    getAttribute: function () { throw "FAILED"; } };
  const form = {};
  form[c.field] = field;
  const sandbox = {
    document: { readyState: "complete", forms: [], form1: form,
      addEventListener: function () {}, getElementById: function () { return null; },
      documentElement: { getAttribute: function () { return null; } } },
    window: { addEventListener: function () {}, console: console },
    navigator: { languages: ["en"], language: "en" },
    URL: URL, setTimeout: setTimeout, console: console
  };
  try {
    return vm.runInNewContext(c.script + "\nskelvane_sub();", sandbox) === true ? "pass" : "fail";
  } catch (e) {
    return e === "FAILED" ? "fail" : "error: " + e;
  }
});
process.stdout.write(JSON.stringify(results));
)JS";

TEST(RuleCheck, ThePagesOwnScriptAgrees) {
  if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  const std::string script_template = TempDir::Read(SKELVANE_TEMPLATE);
  const size_t code = script_template.find("var skelvane_filledin");
  ASSERT_NE(code, std::string::npos);
  TempDir dir;
  std::string cases = "[";
  for (const Case& c : Cases()) {
    const std::string script =
        script_template.substr(code) + "\r\n" + RuleLines(c.rule, "form1") + "}\r\n";
    if (cases.size() > 1) cases += ",";
    cases += "{\"script\": " + JsonString(script) + ", \"field\": " +
             JsonString(std::string(RuleCheck::For(c.rule, "UTF-8")->field())) +
             ", \"value\": " + JsonString(c.value) + "}";
  }
  cases += "]";
  dir.Write("cases.json", cases);
  dir.Write("harness.js", kHarness);
  const CliRun run = Shell(dir, "node " + ShellQuoted(dir.Path("harness.js")) + " " +
                                    ShellQuoted(dir.Path("cases.json")));
  ASSERT_EQ(run.code, 0) << run.err;
  const std::optional<JsonValue> results = JsonReader::Read(run.out);
  ASSERT_TRUE(results);
  ASSERT_EQ(results->items.size(), Cases().size());
  for (size_t i = 0; i < Cases().size(); ++i) {
    const Case& c = Cases()[i];
    SCOPED_TRACE(c.rule + " on '" + c.value + "'");
    EXPECT_EQ(results->items[i].text, c.passes ? "pass" : "fail");
  }
}

}  // namespace
}  // namespace skelvane
