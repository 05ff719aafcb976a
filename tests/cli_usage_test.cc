// skelvane-cli's command line: usage errors, option spellings, numbers,
// and a help whose examples run.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "rules/rule_string.h"

namespace skelvane {
namespace {

using CliUsageTest = CliFixture;

// Each case is a different mistake on the command line, and all must end alike: exit status 2,
// nothing on standard output, and some message on standard error. The account case shows 12863
// refused, while 12864 is taken in every other case.
TEST_F(CliUsageTest, BuildRefusals) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"account too low", {"build", page_, "--account", "12863", "--form-number", "1"}},
      {"account not a number", {"build", page_, "--account", "abc", "--form-number", "1"}},
      {"form number 11", {"build", page_, "--account", "12864", "--form-number", "11"}},
      {"form number 0", {"build", page_, "--account", "12864", "--form-number", "0"}},
      {"no account", {"build", page_, "--form-number", "1"}},
      {"rule that cannot be stored",
       {"build", page_, "--account", "12864", "--form-number", "1", "--rule", "a^1^0^</script>"}},
      {"rule and no-rules", {"build", page_, "--account", "12864", "--form-number", "1",
                             "--rule", "a^1^0^m", "--no-rules"}},
      {"select 4", {"fields", page_, "--select", "4"}},
      {"unknown option", {"fields", page_, "--fast"}},
      {"unknown command", {"list", page_}},
      {"two pages", {"fields", page_, page_}},
      {"no page", {"fields"}},
      {"option of another command", {"forms", page_, "--display"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliRun r = Cli(c.args);
    // Status 2 marks a usage error, as opposed to the 0 of a successful run.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
  // One message is pinned in full: a line naming the fault, prefixed with the program name, then a
  // second line pointing to --help.
  EXPECT_EQ(Cli({"fields"}).err, "skelvane-cli: fields needs a PAGE\nTry 'skelvane-cli --help'.\n");
}

// One line saying what is wrong, one pointing to --help; nothing on stdout.
TEST_F(CliUsageTest, UsageErrors) {
  // A complete, valid build line: with nothing appended it would succeed, so each case built from
  // it fails only because of what it adds.
  const std::vector<std::string> build = {"build", page_, "--account", "12864", "--form-number",
                                          "1"};
  // Takes extra by value and copies build, so every case starts from the same valid line and the
  // cases cannot leak into one another.
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = build;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "missing command"},
      {{"list", page_}, "unknown command 'list'"},
      {{"fields", page_, "--fast"}, "unrecognized option '--fast'"},
      {{"fields", page_, "-x"}, "invalid option '-x'"},
      {{"fields"}, "fields needs a PAGE"},
      {{"set-program-folder"}, "set-program-folder needs a DIR"},
      {{"set-program-folder", ""}, "set-program-folder takes a folder, not ''"},
      {{"fields", page_, "b.htm"}, "fields takes one PAGE; extra operand 'b.htm'"},
      {with({page_}), "several pages need --in-place"},
      {{"forms", page_, "--display"}, "--display does not go with forms"},
      {with({"--json"}), "--json does not go with build"},
      {{"rules", page_, "--diff"}, "--diff does not go with rules"},
      {{"fields", page_, "--in-place"}, "--in-place does not go with fields"},
      {{"rules", page_, "--script-before-form"}, "--script-before-form does not go with rules"},
      {{"rules", page_, "--display=yes"}, "option '--display' takes no value"},
      {{"fields", page_, "--select"}, "option '--select' needs a value"},
      {{"fields", page_, "--select", "4"}, "--select takes a form choice from 1 to 3, not '4'"},
      {{"build", page_, "--account", "12864", "--form-number", "11"},
       "--form-number takes a number from 1 to 10, not '11'"},
      {{"build", page_, "--form-number", "1"}, "build needs --account"},
      {{"build", page_, "--account", "12864"}, "build needs --form-number"},
      {with({"--rule", "a^1^0^m", "--no-rules"}), "--rule and --no-rules exclude each other"},
      {with({"--in-place", "-o", "x.htm"}), "--in-place and -o exclude each other"},
      {{"build", "--in-place", page_, "-", "--account", "12864", "--form-number", "1"},
       "--in-place cannot replace standard input"},
      {with({"--diff", "-o", "-"}), "--diff and -o - both write to standard output"},
      {{"build", "-", "--account", "12864", "--form-number", "1", "--template", "-"},
       "--template - and PAGE - both read standard input"},
  };
  // SCOPED_TRACE labels any failure with the expected message, since the cases have no separate
  // names.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    // The whole of standard error is compared, so an extra line or a second error named alongside
    // the first fails the case.
    EXPECT_EQ(r.err, "skelvane-cli: " + c.says + "\n" + kTryHelp);
  }
}

// Where several things are wrong, one is named, always the same: an
// option's own error first, in the line's order; then the command and its
// operands; then an option that does not go with the command, in an order
// of their own rather than the line's; then what build needs.
TEST_F(CliUsageTest, WhichErrorIsNamedWhenSeveralApply) {
  // Only the quoted value changes among the --select messages, so each case appends it, e.g.
  // select + "'9'".
  const std::string select = "--select takes a form choice from 1 to 3, not ";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      // The options are read before the command is looked at.
      {{"--select", "9"}, select + "'9'"},
      {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
      {{"fields", page_, "--json=1", "--select", "5"}, "option '--json' takes no value"},
      {{"fields", page_, "--select", "--json"}, select + "'--json'"},
      {{"forms", page_, "-hx"}, "option '-h' takes no value"},
      {{"forms", page_, "-xyz"}, "invalid option '-xyz'"},
      {{"forms", page_, "b.htm", "--select", "0", "--display"}, select + "'0'"},
      // The operands before options that do not go with the command.
      {{"forms", page_, "b.htm", "--display"}, "forms takes one PAGE; extra operand 'b.htm'"},
      // Among those, --select, --display and --json first, in this order,
      // whatever the order of the line or of --help.
      {{"set-program-folder", "d", "--json", "--select", "2"},
       "--select does not go with set-program-folder"},
      {{"set-program-folder", "d", "--diff", "--account", "1", "--json"},
       "--json does not go with set-program-folder"},
      {{"build", page_, "--json", "--display", "--account", "12864", "--form-number", "1"},
       "--display does not go with build"},
      {{"forms", page_, "-o", "x", "--account", "1"}, "--account does not go with forms"},
      {{"forms", page_, "--output=x"}, "-o does not go with forms"},
      // Then what build needs.
      {{"build", page_, "--display"}, "--display does not go with build"},
      {{"build", page_, "--diff", "-o", "-", "--form-number", "1"}, "build needs --account"},
      {{"build", page_, "--rule", "a", "--no-rules", "--in-place", "-o", "x", "--account", "1",
        "--form-number", "1"},
       "--rule and --no-rules exclude each other"},
      {{"build", "--in-place", "-", "--diff", "-o", "-", "--account", "1", "--form-number", "1"},
       "--in-place and -o exclude each other"},
  };
  // Same three checks as UsageErrors. Here each line holds several faults, and the expected text
  // pins which single one is reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "skelvane-cli: " + c.says + "\n" + kTryHelp);
  }

  // --help and --version answer where they stand; what follows is not read.
  const std::string help = Cli({"--help"}).out;
  // The real help and version texts are captured first, so the answers below can be compared with
  // them byte for byte.
  const std::string version = Cli({"--version"}).out;
  ASSERT_TRUE(help.starts_with("Usage: skelvane-cli"));
  ASSERT_TRUE(version.starts_with("skelvane-cli "));
  // out is a reference to help or version. Both are declared above and outlive the array, so the
  // references stay valid for the loop.
  struct Answer {
    std::vector<std::string> args;
    const std::string& out;
  } answers[] = {
      {{"--help", "--bogus"}, help},
      {{"forms", "--display", "-h", "--select=9"}, help},
      {{"bogus", "--version", "--json=1"}, version},
  };
  for (const Answer& a : answers) {
    // Every answer has at least two arguments, so indexing args[1] stays in range.
    SCOPED_TRACE(a.args[0] + " " + a.args[1]);
    const CliRun r = Cli(a.args);
    // Even with a bogus option or an unknown command after it, --help or --version wins: status 0
    // and an empty standard error.
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, a.out);
    EXPECT_EQ(r.err, "");
  }
}

// Options spelled the GNU ways build the same page.
TEST_F(CliUsageTest, OptionSpellings) {
  // The reference output is the page built with the plain spelling. Each spelling below must give
  // the very same bytes.
  const std::string expected = Cli(BuildArgs(page_)).out;
  ASSERT_FALSE(expected.empty());
  // Covers --opt=value, a separate value, the value 003 with leading zeros, options before PAGE
  // with -- ending option reading, -o glued to its value, and --output=.
  const std::vector<std::vector<std::string>> spellings = {
      {"build", "--account=12864", "--form-number=3", "--template=" + template_, page_},
      {"build", "--form-number", "003", "--account", "12864", "--template", template_, "--", page_},
      {"build", page_, "--account", "12864", "--form-number", "3", "--template", template_,
       "-o" + dir_.Path("out.htm")},
      {"build", page_, "--account", "12864", "--form-number", "3", "--template", template_,
       "--output=" + dir_.Path("out.htm")},
  };
  for (const std::vector<std::string>& args : spellings) {
    SCOPED_TRACE(args.back());
    // Removing the file first stops a file left by an earlier spelling from passing the check. A
    // missing file just makes remove return false.
    std::filesystem::remove(dir_.Path("out.htm"));
    const CliRun r = Cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // When -o or --output is given, standard output is empty and the page is read from the file
    // instead.
    EXPECT_EQ(r.out.empty() ? TempDir::Read(dir_.Path("out.htm")) : r.out, expected);
  }
}

TEST_F(CliUsageTest, NumbersAreReadAsNumbers) {
  struct Case {
    std::string text;
    // Every refused text must give the same --form-number message, quoting the text exactly as
    // given, even when it is empty or padded with spaces.
    int number;  // 0: refused
  } cases[] = {
      {"1", 1},   {"0005", 5}, {"010", 10}, {"0000000000000000000007", 7},
      {"0", 0},   {"00", 0},   {"11", 0},   {"+5", 0},
      {" 5", 0},  {"5 ", 0},   {"5x", 0},   {"", 0},
      {"-1", 0},  {"4294967301", 0},        {"99999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    const CliRun r = Cli(BuildArgs(page_, {"--form-number", c.text}));
    if (c.number == 0) {
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.err, "skelvane-cli: --form-number takes a number from 1 to 10, not '" + c.text +
                           "'\n" + kTryHelp);
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    // An accepted number shows up in the page as value="12864-N". For example, "0005" must appear
    // as 12864-5.
    EXPECT_NE(r.out.find("value=\"12864-" + std::to_string(c.number) + "\""), std::string::npos);
  }
  // --select also accepts leading zeros: 002 selects choice 2, which on the fixture page prints
  // "note".
  EXPECT_EQ(Cli({"fields", page_, "--select", "002"}).out, "note\n");
}

// The help covers every option the parser takes, one working example per
// rule type, and examples that run as they stand.
TEST(CliHelp, OptionsRuleExamplesAndExamples) {
  const CliRun help = Cli({"--help"});
  ASSERT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  // Each name is searched with a leading space, so "-o," and "-h," match only where the short
  // option starts a word.
  for (const char* option : {"--json", "--select", "--display", "--account", "--form-number",
                             "--embedded", "--rule", "--no-rules", "--template", "--output",
                             "--in-place", "--diff", "--script-before-form", "--port",
                             "--open", "--help", "--version", "-o,", "-h,"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.out.find(std::string(" ") + option), std::string::npos);
  }
  for (const char* section : {"Usage: skelvane-cli", "Commands:", "Options of try:", "Rule strings",
                              "Exit status:", "Examples:"}) {
    EXPECT_NE(help.out.find(section), std::string::npos) << section;
  }

  // Each "--word" the help names is an option the parser knows.
  std::set<std::string> named;
  // Scans every " --" in the help. Letters and hyphens are taken as the name, so " --no-rules,"
  // yields "--no-rules".
  for (size_t at = help.out.find(" --"); at != std::string::npos; at = help.out.find(" --", at + 1)) {
    size_t end = at + 3;
    while (end < help.out.size() && (std::isalpha(static_cast<unsigned char>(help.out[end])) ||
                                     help.out[end] == '-')) {
      ++end;
    }
    named.insert(help.out.substr(at + 1, end - at - 1));
  }
  // At least 14 distinct long options must be found, so a help rewritten in another layout cannot
  // pass with an empty set.
  EXPECT_GE(named.size(), 14u);
  for (const std::string& option : named) {
    SCOPED_TRACE(option);
    // Run alone, a known option may still fail, for instance for lack of a command. Only
    // "unrecognized option" proves the help named something the parser lacks.
    EXPECT_EQ(Cli({option}).err.find("unrecognized option"), std::string::npos);
  }

  // The rule examples: one per type, each one a build takes.
  std::set<std::string> codes;
  TempDir dir;
  const std::string tmpl = dir.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->T");
  // Rule examples sit on lines indented six spaces, so at + 7 skips the newline and the indent.
  for (size_t at = help.out.find("\n      "); at != std::string::npos;
       at = help.out.find("\n      ", at + 1)) {
    const std::string line = help.out.substr(at + 7, help.out.find('\n', at + 1) - at - 7);
    // A line is kept when it has a '^' and no space before the first one. When there is no space
    // at all, find returns npos, which is larger than any position, so such lines are kept.
    if (line.find('^') == std::string::npos || line.find(' ') < line.find('^')) continue;
    SCOPED_TRACE(line);
    const std::string field(RuleFieldName(line));
    // The character just after the field name and its separator is the rule type. For a^1^0^m with
    // field a, this is 1.
    codes.insert(line.substr(field.size() + 1, 1));
    EXPECT_EQ(RestoredRuleDisplayText(line).find(field + " ("), 0u);
    // p.htm is rewritten for each example so the page has an input named after that rule's field,
    // which lets the build accept the rule.
    const std::string page =
        dir.Write("p.htm", "<head></head><form name=f><input name=" + field + "></form>");
    const CliRun built = Cli({"build", page, "--account", "12864", "--form-number", "1",
                              "--template", tmpl, "--rule", line});
    EXPECT_EQ(built.code, 0) << built.err;
    // A built page must carry the rule verbatim in a //SKDATA: marker ending in ":;".
    EXPECT_NE(built.out.find("//SKDATA:" + line + ":;"), std::string::npos);
  }
  // Exactly the four types 0 to 3 must have examples: none may be missing and no other may appear.
  EXPECT_EQ(codes, (std::set<std::string>{"0", "1", "2", "3"}));

  // The examples, run by the shell in a folder that holds their files, the
  // template found beside the program.
  TempDir work, profile;
  const std::string order =
      "<html><head></head><body>\n<form name=a><input name=email></form>\n"
      "<form name=b><input name=email></form>\n</body></html>\n";
  work.Write("order.htm", order);
  std::filesystem::create_directories(work.Path("site"));
  work.Write("site/one.htm", order);
  work.Write("site/two.htm", order);
  // The examples work on order.htm, a gzip copy of it, and the site folder. All are made here
  // before any example runs.
  ASSERT_EQ(Shell(work, "gzip -c " + work.Path("order.htm") + " >" + work.Path("order.htm.gz")).code, 0);
  // Putting the directory of the built binary first on PATH makes examples that call skelvane-cli
  // by name run this build, with its template beside it.
  const std::string bin = std::filesystem::path(SKELVANE_CLI).parent_path().string();
  // 10 is the length of "Examples:\n", so examples starts on the first example line.
  const std::string examples = help.out.substr(help.out.find("Examples:\n") + 10);
  std::string command;
  size_t ran = 0;
  for (size_t at = 0; at < examples.size();) {
    const size_t end = examples.find('\n', at);
    std::string line = examples.substr(at, end - at);
    at = end + 1;
    command += line;
    // A trailing backslash continues the command: it is dropped and the next line is appended
    // before anything runs.
    if (command.ends_with("\\")) {
      command.pop_back();
      continue;
    }
    SCOPED_TRACE(command);
    // Each command runs in a fresh shell in the work folder. SKELVANE_PROFILE_DIR points at a
    // temporary profile, so user settings play no part.
    const CliRun r = Shell(work, "cd " + work.Path("") + " && export PATH=" + bin + ":$PATH" +
                                     " SKELVANE_PROFILE_DIR=" + profile.Path("") + " && " + command);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ++ran;
    command.clear();
  }
  // At least five commands must have run, so a help that lost its examples does not pass.
  EXPECT_GE(ran, 5u);
  // Some example must have changed site/two.htm in place, and some must have written new.htm with
  // account 23456 and form 1.
  EXPECT_NE(TempDir::Read(work.Path("site/two.htm")), order);
  EXPECT_NE(TempDir::Read(work.Path("new.htm")).find("value=\"23456-1\""), std::string::npos);
}

}  // namespace
}  // namespace skelvane
