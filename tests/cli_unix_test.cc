// skelvane-cli as a script author uses it: "-" for the standard streams,
// messages that name the file and the reason, GNU-style usage errors,
// numbers read as numbers, --json, the template beside the program,
// --in-place batches, --diff, and a help whose examples run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli_run.h"
#include "diff_tools.h"
#include "job/page_loader.h"
#include "json_reader.h"
#include "output/page_builder.h"
#include "output/processor_account.h"
#include "page/form_numbering.h"
#include "page/page_encoding.h"
#include "platform/file_error.h"
#include "rules/rule_string.h"
#include "rules/stored_rules.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

using namespace std::string_literals;

// Runs skelvane-cli's command handling in process through Cli, and the built program through
// Shell, to check what a script author depends on. Most tests pass argument vectors to Cli and
// compare the exit code, standard output and standard error. Where a run needs standard input or a
// program path, a CliContext from ContextWith supplies it. Results are often compared against
// another run of the same job: a file against "-", one option spelling against another, one page
// against a batch. The JSON listings and the messages are compared against fixed text. Some tests
// go beyond the process, running patch and GNU diff on the diff output, the help's examples
// through the shell, and the program against pipes, links and /dev/full.
const std::string kPage =
    "<html><head></head><body>\r\n"
    "<script>/*\r\n//SKDATA:email^1^0^Bad address:;\r\n*/</script>\r\n"
    "<form name=\"a\" action=\"a.cgi\"><input name=email><input name=zip></form>\r\n"
    "<form name=\"b\"><textarea name=note></textarea></form>\r\n</body></html>";

// Each test gets a fresh folder holding kPage (two forms, the first with email and zip, CRLF line
// ends) and a template that starts with the SKELVANE-BEGIN marker.
class CliUnixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = dir_.Write("page.htm", kPage);
    template_ = dir_.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->TEMPLATE");
  }
  // extra goes after the defaults, and a repeated option given later wins: NumbersAreReadAsNumbers
  // passes a second --form-number and expects that value in the page.
  std::vector<std::string> BuildArgs(const std::string& page,
                                     std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"build", page, "--account", "12864", "--form-number", "3",
                                     "--template", template_};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  TempDir dir_;
  std::string page_;
  std::string template_;
};

TEST_F(CliUnixTest, DashIsStandardInput) {
  // One context feeds kPage as standard input to every "-" run below.
  const CliContext input = ContextWith(kPage);
  const std::vector<std::vector<std::string>> commands = {
      {"forms"}, {"forms", "--json"}, {"fields", "--select", "2"}, {"rules", "--display"},
      {"rules", "--json"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
    std::vector<std::string> from_file = command, from_input = command;
    // The page operand goes right after the command name, where "-" goes in the other copy.
    from_file.insert(from_file.begin() + 1, page_);
    from_input.insert(from_input.begin() + 1, "-");
    const CliRun file = Cli(from_file);
    const CliRun in = Cli(from_input, input);
    ASSERT_EQ(file.code, 0) << file.err;
    EXPECT_EQ(in.code, 0) << in.err;
    // The same command on the file and on "-" must print the same bytes.
    EXPECT_EQ(in.out, file.out);
  }
  const CliRun built = Cli(BuildArgs(page_));
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(Cli(BuildArgs("-"), input).out, built.out);
  // "-o -" is standard output, as without -o.
  EXPECT_EQ(Cli(BuildArgs("-", {"-o", "-"}), input).out, built.out);
  // A file named "-" is reached by a path.
  dir_.Write("-", kPage);
  // A path to a file named "-" reads that file; only the bare operand means standard input.
  EXPECT_EQ(Cli({"fields", dir_.Path("-")}).out, "email\nzip\n");

  CliContext broken;
  // The reader returns EIO, and the message carries the system's text for that error.
  broken.read_input = [](std::string*) { return EIO; };
  const CliRun failed = Cli({"fields", "-"}, broken);
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.err, "skelvane-cli: Cannot read standard input: Input/output error\n");
}

// One line saying what is wrong, one pointing to --help; nothing on stdout.
TEST_F(CliUnixTest, UsageErrors) {
  const std::vector<std::string> build = {"build", page_, "--account", "12864", "--form-number",
                                          "1"};
  // Appends extra options to a complete build command, so each case tests only the option it adds.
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "skelvane-cli: " + c.says + "\n" + kTryHelp);
  }
}

// Options spelled the GNU ways build the same page.
TEST_F(CliUnixTest, OptionSpellings) {
  // Every spelling must reproduce the output of the plain spelling.
  const std::string expected = Cli(BuildArgs(page_)).out;
  ASSERT_FALSE(expected.empty());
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
    // Removed first, so a file left by the previous spelling cannot make a failing run pass.
    std::filesystem::remove(dir_.Path("out.htm"));
    const CliRun r = Cli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // Spellings with -o print nothing, so their page is read from the file instead.
    EXPECT_EQ(r.out.empty() ? TempDir::Read(dir_.Path("out.htm")) : r.out, expected);
  }
}

TEST_F(CliUnixTest, NumbersAreReadAsNumbers) {
  struct Case {
    std::string text;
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
    // The accepted number appears in the hidden value as account-number, e.g. "12864-5" for
    // "0005".
    EXPECT_NE(r.out.find("value=\"12864-" + std::to_string(c.number) + "\""), std::string::npos);
  }
  // "002" selects the second form, whose only field is note.
  EXPECT_EQ(Cli({"fields", page_, "--select", "002"}).out, "note\n");
}

// Every message starts with the program's name, names the file it
// concerns and, for a file, the system's reason; the wizard's texts follow
// unchanged.
TEST_F(CliUnixTest, MessagesNameTheFileAndTheReason) {
  std::string wide = "\xFF\xFE"s;
  // A NUL after each byte of the ASCII page, behind FF FE, is the page saved as little-endian
  // UTF-16.
  for (char c : kPage) wide += std::string(1, c) + '\0';
  const std::string none = dir_.Write("none.htm", "<p>no form</p>");
  const std::string headless = dir_.Write("headless.htm", "<form><input name=a></form>");
  const std::string utf16 = dir_.Write("wide.htm", wide);
  // Path("") names the folder itself, so opening or creating it as a file fails.
  const std::string folder = dir_.Path("");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {"no form", {"forms", none}, 1, none + ": " + std::string(kNoFormMessage)},
      {"no form, fields", {"fields", none}, 1, none + ": " + std::string(kNoFormMessage)},
      {"no form, build", BuildArgs(none), 1, none + ": " + std::string(kNoFormMessage)},
      {"UTF-16", {"rules", utf16}, 1, utf16 + ": " + *UnreadableEncodingMessage(wide)},
      {"no head", BuildArgs(headless, {"--rule", "a^1^0^m"}), 1,
       headless + ": " + std::string(kMissingHeadMessage)},
      {"no such form", {"fields", page_, "--select", "3"}, 2,
       page_ + ": the page holds 2 forms; there is no form 3"},
      {"missing page", {"forms", dir_.Path("gone.htm")}, 1,
       "Cannot open file " + dir_.Path("gone.htm") + ": No such file or directory"},
      {"page is a folder", {"forms", folder}, 1, "Cannot open file " + folder + ": Is a directory"},
      {"output in a missing folder", BuildArgs(page_, {"-o", dir_.Path("no/out.htm")}), 1,
       "Cannot create file " + dir_.Path("no/out.htm") + ": No such file or directory"},
      {"output is a folder", BuildArgs(page_, {"-o", folder}), 1,
       "Cannot create file " + folder + ": " + kNotRegularFile},
      {"account", {"build", page_, "--account", "12863x", "--form-number", "1"}, 2,
       "account ID '12863x' is outside 12864 to 99999. " + std::string(kAccountRefusedMessage)},
      {"rule", BuildArgs(page_, {"--rule", "a^1^0^</script>"}), 2,
       *WhyRuleCannotBeStored("a^1^0^</script>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    // Each message is the program's name, the text and one newline, with nothing on standard
    // output.
    EXPECT_EQ(r.err, "skelvane-cli: " + c.err + "\n");
  }
  const CliRun in = Cli({"fields", "-"}, ContextWith("<p>"));
  // Standard input is named as "standard input" where a file would be named by its path.
  EXPECT_EQ(in.err, "skelvane-cli: standard input: " + std::string(kNoFormMessage) + "\n");
}

// Forms in numbering order ("<form" before "<FORM"), with offsets and
// lines counted in page order; tag texts whole, line breaks and all.
TEST_F(CliUnixTest, JsonForms) {
  const std::string page =
      "<html><head></head><body>\r\n"
      "<FORM name=upper><input name=u></FORM>\r\n"
      "<form name=\"caf\xE9\"\r\n  action=\"a.cgi\">\r\n"
      "<input name=\"two\nlines\"><input name=\"\xC3\xA9t\xC3\xA9\"></form>\r\n"
      "</body></html>";
  const std::string path = dir_.Write("forms.htm", page);
  // The expected offsets are the byte positions of each tag's "<" in the page.
  const size_t lower = page.find("<form"), upper = page.find("<FORM");
  const CliRun r = Cli({"forms", path, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n"
            "  \"forms\": [\n"
            "    {\"number\": 1, \"tag\": \"<form name=\\\"caf\\udce9\\\"\\r\\n  action=\\\"a.cgi\\\">\", "
            "\"offset\": " + std::to_string(lower) + ", \"line\": 3},\n"
            "    {\"number\": 2, \"tag\": \"<FORM name=upper>\", \"offset\": " +
                std::to_string(upper) + ", \"line\": 2}\n"
            "  ]\n"
            "}\n");
  // The plain listing stays one line per form, as it always was.
  EXPECT_EQ(Cli({"forms", path}).out,
            "1\t<form name=\"caf\xE9\"\r\n  action=\"a.cgi\">\n2\t<FORM name=upper>\n");
}

TEST_F(CliUnixTest, JsonFields) {
  // The s suffix keeps the embedded NUL in the third field name.
  const std::string page = dir_.Write(
      "fields.htm",
      "<head></head><form name=a><input name=\"two\nlines\"><input name=\"\xC3\xA9t\xC3\xA9\">"
      "<input name=\"\xE9\0x\"></form><form name=b><input name=z></form>"s);
  struct Case {
    std::string select;
    std::string json;
  } cases[] = {
      {"1", "{\n  \"form\": 1,\n  \"fields\": [\n    \"two\\nlines\",\n    \"\xC3\xA9t\xC3\xA9\",\n"
            "    \"\\udce9\\u0000x\"\n  ]\n}\n"},
      {"2", "{\n  \"form\": 2,\n  \"fields\": [\n    \"z\"\n  ]\n}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    const CliRun r = Cli({"fields", page, "--select", c.select, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.json);
  }
  const std::string no_fields = dir_.Write("empty.htm", "<form></form>");
  // Without --select the first form is listed; a form with no fields gives an empty array.
  EXPECT_EQ(Cli({"fields", no_fields, "--json"}).out, "{\n  \"form\": 1,\n  \"fields\": []\n}\n");
}

// Values as the page's script reads them: numbers as numbers, BLANK true
// when it is 1, a value the rule lacks empty; an unknown type has none.
TEST_F(CliUnixTest, JsonRules) {
  // Type 0 has min, max and blank; type 1 has blank only; type 2 adds punctuation before blank;
  // type 3 has min, max and blank. Then comes the message. "odd" has the unknown type 7, and
  // "short" stops after its type code.
  const std::string page = dir_.Write(
      "rules.htm",
      "<head><script>/*\r\n//SKDATA:name^0^2^40^0^Your name:;email^1^1^Bad address:;"
      "phone^2^007^15^-( )^0^Bad \"phone\":;qty^3^-1.50^abc^1.0^Qty:;odd^7^x:;short^1:;\r\n"
      "*/</script></head><form><input name=name></form>");
  const CliRun r = Cli({"rules", page, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // "007" is read as 7 and "-1.50" is kept as written. An unreadable max, "abc", becomes 0. Blank
  // "1.0" counts as 1, so it is true. An unknown type gives type null and no other keys. Missing
  // blank and message parts give false and "".
  EXPECT_EQ(r.out,
            "{\n  \"rules\": [\n"
            "    {\"rule\": \"name^0^2^40^0^Your name\", \"display\": \"name (filled-in)\", "
            "\"field\": \"name\", \"type\": \"filled-in\", \"min\": 2, \"max\": 40, "
            "\"blank\": false, \"message\": \"Your name\"},\n"
            "    {\"rule\": \"email^1^1^Bad address\", \"display\": \"email (email)\", "
            "\"field\": \"email\", \"type\": \"email\", \"blank\": true, "
            "\"message\": \"Bad address\"},\n"
            "    {\"rule\": \"phone^2^007^15^-( )^0^Bad \\\"phone\\\"\", "
            "\"display\": \"phone (number sequence)\", \"field\": \"phone\", "
            "\"type\": \"number sequence\", \"min\": 7, \"max\": 15, \"punct\": \"-( )\", "
            "\"blank\": false, \"message\": \"Bad \\\"phone\\\"\"},\n"
            "    {\"rule\": \"qty^3^-1.50^abc^1.0^Qty\", \"display\": \"qty (number value)\", "
            "\"field\": \"qty\", \"type\": \"number value\", \"min\": -1.50, \"max\": 0, "
            "\"blank\": true, \"message\": \"Qty\"},\n"
            "    {\"rule\": \"odd^7^x\", \"display\": \"odd\", \"field\": \"odd\", \"type\": null},\n"
            "    {\"rule\": \"short^1\", \"display\": \"short (email)\", \"field\": \"short\", "
            "\"type\": \"email\", \"blank\": false, \"message\": \"\"}\n"
            "  ]\n}\n");
  // Whatever the escaping, the document must parse as JSON.
  EXPECT_TRUE(JsonReader::Read(r.out).has_value());
  const std::string bare = dir_.Write("bare.htm", "<form></form>");
  EXPECT_EQ(Cli({"rules", bare, "--json"}).out, "{\n  \"rules\": []\n}\n");
}

// Every real page: the JSON documents read back to exactly what the
// plain listings and the page hold.
TEST(CliJson, RealPagesReadBack) {
  // SKELVANE_REAL_PAGES is a macro naming the folder of real pages; it must hold a "pages" folder.
  const std::filesystem::path folder = std::filesystem::path(SKELVANE_REAL_PAGES) / "pages";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  size_t pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    const std::string bytes = TempDir::Read(path);
    const std::vector<FormTag> forms = NumberForms(bytes);
    const CliRun plain = Cli({"forms", path});
    const CliRun json = Cli({"forms", path, "--json"});
    ASSERT_EQ(json.code, plain.code);
    // For a page without forms only the exit codes are compared.
    if (forms.empty()) continue;
    ++pages;
    const std::optional<JsonValue> doc = JsonReader::Read(json.out);
    ASSERT_TRUE(doc.has_value()) << json.out;
    const std::vector<JsonValue>& items = doc->operator[]("forms").items;
    ASSERT_EQ(items.size(), forms.size());
    for (size_t i = 0; i < forms.size(); ++i) {
      const std::string tag(FormTagText(bytes, forms[i]));
      EXPECT_EQ(items[i]["number"].text, std::to_string(i + 1));
      EXPECT_EQ(items[i]["tag"].text, tag);
      EXPECT_EQ(items[i]["offset"].text, std::to_string(forms[i].lt));
      // A tag's line is one more than the number of '\n' bytes before its offset.
      const std::string before = bytes.substr(0, forms[i].lt);
      EXPECT_EQ(items[i]["line"].text,
                std::to_string(std::count(before.begin(), before.end(), '\n') + 1));
    }
    const CliRun fields = Cli({"fields", path, "--json"});
    const std::optional<JsonValue> names = JsonReader::Read(fields.out);
    ASSERT_TRUE(names.has_value()) << fields.out;
    std::string listed;
    for (const JsonValue& name : names->operator[]("fields").items) listed += name.text + "\n";
    // Joining the JSON field names with newlines must give exactly the plain fields listing.
    EXPECT_EQ(listed, Cli({"fields", path}).out);
    const CliRun rules = Cli({"rules", path, "--json"});
    const std::optional<JsonValue> stored = JsonReader::Read(rules.out);
    ASSERT_TRUE(stored.has_value()) << rules.out;
    std::string rule_lines;
    for (const JsonValue& rule : stored->operator[]("rules").items) {
      rule_lines += rule["rule"].text + "\n";
    }
    // Likewise, the "rule" texts must match the plain rules listing line for line.
    EXPECT_EQ(rule_lines, Cli({"rules", path}).out);
  }
  // At least 30 of the real pages must have forms, so the loop cannot pass by skipping everything.
  EXPECT_GE(pages, 30u);
}

// The profile's program folder first, then the folder of the program
// itself; a message that says where it looked when neither holds one.
TEST_F(CliUnixTest, TemplateBesideTheProgram) {
  // named holds the template reached through "main dir", program holds the one beside the program,
  // and empty holds neither.
  TempDir profile, named, program, empty;
  named.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->FROM-MAIN-DIR");
  program.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->BESIDE-THE-PROGRAM");
  const std::string ini = profile.Path("skelvane.ini");
  const std::string beside = program.Path("skelvane-cli");
  const std::string nowhere = empty.Path("skelvane-cli");
  struct Case {
    std::string name;
    std::string profile;  // "": no skelvane.ini
    std::string program_path;
    std::string found;  // "": not found
    std::string err;
  } cases[] = {
      {"main dir", "[Settings]\r\nmain dir=" + named.Path("") + "\r\n", beside, "FROM-MAIN-DIR"},
      {"main dir without a template", "[Settings]\r\nmain dir=" + empty.Path("") + "\r\n", beside,
       "BESIDE-THE-PROGRAM"},
      {"main dir that does not exist", "[Settings]\r\nmain dir=/no/such/folder/\r\n", beside,
       "BESIDE-THE-PROGRAM"},
      {"no main dir", "[Settings]\r\nsk_id=23456\r\n", beside, "BESIDE-THE-PROGRAM"},
      {"no profile", "", beside, "BESIDE-THE-PROGRAM"},
      {"none anywhere", "[Settings]\r\nmain dir=/no/such/folder/\r\n", nowhere, "",
       "cannot find the script template; looked in /no/such/folder/skmodel.txt (main dir in " +
           ini + "), " + empty.Path("skmodel.txt") + " (beside the program); name one with --template"},
      {"none, no profile", "", nowhere, "",
       "cannot find the script template; looked in " + ini + " (no main dir), " +
           empty.Path("skmodel.txt") + " (beside the program); name one with --template"},
      {"none, program unknown", "", "", "",
       "cannot find the script template; looked in " + ini +
           " (no main dir), /proc/self/exe (unreadable, so not beside the program); name one with "
           "--template"},
  };
  const std::string profile_folder = profile.Path("");
  // Path("") ends with a separator; it is dropped before the folder is used as the profile
  // directory.
  ScopedProfileDir use(profile_folder.substr(0, profile_folder.size() - 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is rewritten for each case, so a case without one cannot see the previous case's
    // file.
    std::filesystem::remove(ini);
    if (!c.profile.empty()) profile.Write("skelvane.ini", c.profile);
    const CliRun r = Cli({"build", page_, "--account", "12864", "--form-number", "1"},
                         ContextWith("", c.program_path));
    if (c.found.empty()) {
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.err, "skelvane-cli: " + c.err + "\n");
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(c.found), std::string::npos);
  }
}

TEST_F(CliUnixTest, InPlaceBatch) {
  const std::string crlf = "<html><head></head>\r\n<body><form name=c><input name=x></form>\r\n";
  struct Page {
    std::string name;
    std::string bytes;  // "": no such file
    std::string fails;  // what is said about it
  } pages[] = {
      {"a.htm", kPage, ""},
      {"b.htm", "<p>no form</p>", std::string(kNoFormMessage)},
      {"c.htm", crlf, ""},
      {"gone.htm", "", "Cannot open file %: No such file or directory"},
      {"d.htm", "<form><input name=a></form>", std::string(kMissingHeadMessage)},
  };
  // Four runs cover failing pages present or not, each with and without --diff.
  for (bool all_good : {false, true}) {
    for (bool diff : {false, true}) {
      SCOPED_TRACE(std::string(all_good ? "all good" : "some fail") + (diff ? ", --diff" : ""));
      TempDir batch;
      std::vector<std::string> args = {"build", "--in-place", "--account", "12864",
                                       "--form-number", "2", "--template", template_,
                                       "--rule", "x^1^0^m"};
      if (diff) args.push_back("--diff");
      std::string expected_err, expected_out;
      std::vector<std::pair<std::string, std::string>> updated;  // path, bytes
      for (const Page& p : pages) {
        // In the all-good runs the failing pages are left out of the batch.
        if (all_good && !p.fails.empty()) continue;
        const std::string path = batch.Path(p.name);
        // gone.htm is never written, so it stays missing.
        if (!p.bytes.empty()) batch.Write(p.name, p.bytes);
        args.push_back(path);
        if (!p.fails.empty()) {
          std::string says = p.fails;
          // A "%" in the expected text stands for the path inside the message. Any other text gets
          // "PATH: " in front.
          if (const size_t at = says.find('%'); at != std::string::npos) {
            says.replace(at, 1, path);
          } else {
            says = path + ": " + says;
          }
          expected_err += "skelvane-cli: " + says + "\n";
          // A failing page must keep its bytes; for gone.htm the expected "" means it must still
          // not exist.
          updated.emplace_back(path, p.bytes);
          continue;
        }
        // Each good page must end up as the same bytes a single build prints to standard output.
        const CliRun alone = Cli({"build", path, "--account", "12864", "--form-number", "2",
                                  "--template", template_, "--rule", "x^1^0^m"});
        ASSERT_EQ(alone.code, 0) << alone.err;
        updated.emplace_back(path, alone.out);
        if (diff) {
          expected_out += Cli({"build", path, "--account", "12864", "--form-number", "2",
                               "--template", template_, "--rule", "x^1^0^m", "--diff"})
                              .out;
        }
      }
      const CliRun r = Cli(args);
      // One failing page makes the whole batch exit 1, though the other pages are still updated.
      EXPECT_EQ(r.code, all_good ? 0 : 1);
      EXPECT_EQ(r.err, expected_err);
      // With --diff the batch prints the single builds' diffs one after another, in operand order.
      EXPECT_EQ(r.out, expected_out);
      for (const auto& [path, bytes] : updated) {
        SCOPED_TRACE(path);
        EXPECT_EQ(std::filesystem::exists(path) ? TempDir::Read(path) : "", bytes);
      }
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(batch.Path(""))) {
        names.insert(entry.path().filename().string());
      }
      // All good leaves a.htm and c.htm; with failures b.htm and d.htm are there too, and gone.htm
      // never appears. Any other name is a file the batch left behind.
      EXPECT_EQ(names.size(), all_good ? 2u : 4u) << "a temporary file left behind";
    }
  }
}

// The diff: "--- PAGE", "+++ " and where the page went, hunks as diff -u
// makes them, and patch turns a copy of PAGE into the updated page.
TEST_F(CliUnixTest, DiffPatchesBackToTheUpdatedPage) {
  std::string long_head = "<html><head><title>t</title></head>\n<body>\n";
  for (int i = 0; i < 12; ++i) long_head += "<p>line " + std::to_string(i) + "</p>\n";
  struct Case {
    std::string name;
    std::string page;
    std::vector<std::string> options;
    // The hunks are diff's own, but for an earlier block, which goes out
    // whole while diff keeps the lines that stay alike.
    bool like_diff = true;
  } cases[] = {
      {"CRLF", "<html><head></head><body>\r\n<form name=a action=x.cgi>\r\n<input name=e>\r\n"
               "</form>\r\n</body></html>\r\n", {"--rule", "e^1^0^m"}},
      {"CRLF, no last line end", kPage, {}},
      {"LF, no last line end", long_head + "<form name=a\n action=x.cgi><input name=e></form>",
       {"--rule", "e^1^0^m"}},
      {"one line", "<html><head></head><body><form><input name=a></form></body></html>",
       {"--no-rules"}},
      {"no head", "<body>\n<!--webbot bot=\"x\" -->\n<form name=a><input name=e></form>\n",
       {"--rule", "e^0^1^9^0^m"}},
      {"earlier run", "", {"--rule", "e^3^1^9^1^m"}, false},
      {"CR line ends", "<html><head></head>\r<body><form><input name=e></form>\r</body>", {}},
  };
  // A page that a build already went through.
  {
    const std::string first = dir_.Write("first.htm", cases[0].page);
    // This case's page is filled in here from a build of the CRLF page, so the diff runs on a page
    // already built once.
    cases[5].page = Cli(BuildArgs(first, {"--rule", "e^1^0^m", "--form-number", "1"})).out;
    ASSERT_NE(cases[5].page.find("SKELVANE-BEGIN"), std::string::npos);
  }
  TempDir gnu;
  std::vector<PagePair> pairs;
  std::vector<std::string> hunks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    const std::string page = work.Write("page.htm", c.page);
    const std::string out = work.Path("out.htm");
    const CliRun updated = Cli(BuildArgs(page, c.options));
    ASSERT_EQ(updated.code, 0) << updated.err;
    const CliRun diff = Cli(BuildArgs(page, [&] {
      auto o = c.options;
      o.push_back("--diff");
      return o;
    }()));
    ASSERT_EQ(diff.code, 0) << diff.err;
    // Without -o both header lines name PAGE and a hunk follows at once.
    ASSERT_TRUE(diff.out.starts_with("--- " + page + "\n+++ " + page + "\n@@ ")) << diff.out;
    // With -o the page goes to OUT and the diff names it.
    const CliRun to_out = Cli(BuildArgs(page, [&] {
      auto o = c.options;
      o.insert(o.end(), {"--diff", "-o", out});
      return o;
    }()));
    ASSERT_EQ(to_out.code, 0) << to_out.err;
    EXPECT_EQ(TempDir::Read(out), updated.out);
    // The body starts at the first hunk header, just after the "+++" line's newline.
    const std::string body = diff.out.substr(diff.out.find("\n@@ ") + 1);
    EXPECT_EQ(to_out.out, "--- " + page + "\n+++ " + out + "\n" + body);

    const std::string copy = work.Write("copy.htm", c.page);
    work.Write("page.diff", diff.out);
    // --binary keeps CR bytes as they are, and --fuzz=0 makes every context line match exactly.
    const CliRun patched = Shell(work, "patch --binary --batch --fuzz=0 " + copy + " <" +
                                           work.Path("page.diff"));
    EXPECT_EQ(patched.code, 0) << patched.out << patched.err;
    // "offset" in patch's output would mean a hunk applied at other lines than it named.
    EXPECT_EQ(patched.out.find("offset"), std::string::npos) << patched.out;
    EXPECT_TRUE(TempDir::Read(copy) == updated.out) << "patched page differs; diff:\n" << diff.out;
    pairs.push_back({c.page, updated.out});
    hunks.push_back(body);
  }
  // GnuDiffHunks gives, for each pair, the hunks to compare with; the earlier-run case is not
  // compared.
  const std::vector<std::string> expected = GnuDiffHunks(gnu, pairs);
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].like_diff) {
      EXPECT_EQ(hunks[i], expected[i]);
    }
  }
}

// The help covers every option the parser takes, one working example per
// rule type, and examples that run as they stand.
TEST(CliHelp, OptionsRuleExamplesAndExamples) {
  const CliRun help = Cli({"--help"});
  ASSERT_EQ(help.code, 0);
  EXPECT_EQ(help.err, "");
  for (const char* option : {"--json", "--select", "--display", "--account", "--form-number",
                             "--embedded", "--rule", "--no-rules", "--template", "--output",
                             "--in-place", "--diff", "--help", "--version", "-o,", "-h,"}) {
    SCOPED_TRACE(option);
    // The space in front makes each option match as a word starting there in the help.
    EXPECT_NE(help.out.find(std::string(" ") + option), std::string::npos);
  }
  for (const char* section : {"Usage: skelvane-cli", "Commands:", "Rule strings",
                              "Exit status:", "Examples:"}) {
    EXPECT_NE(help.out.find(section), std::string::npos) << section;
  }

  // Each "--word" the help names is an option the parser knows.
  std::set<std::string> named;
  // Collects every " --word" in the help, with letters and '-' after the two dashes, e.g. "
  // --form-number".
  for (size_t at = help.out.find(" --"); at != std::string::npos; at = help.out.find(" --", at + 1)) {
    size_t end = at + 3;
    while (end < help.out.size() && (std::isalpha(static_cast<unsigned char>(help.out[end])) ||
                                     help.out[end] == '-')) {
      ++end;
    }
    named.insert(help.out.substr(at + 1, end - at - 1));
  }
  EXPECT_GE(named.size(), 14u);
  for (const std::string& option : named) {
    SCOPED_TRACE(option);
    // Running the option alone may fail for other reasons, but never as an unrecognized option.
    EXPECT_EQ(Cli({option}).err.find("unrecognized option"), std::string::npos);
  }

  // The rule examples: one per type, each one a build takes.
  std::set<std::string> codes;
  TempDir dir;
  const std::string tmpl = dir.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->T");
  // Rule examples sit on lines indented six spaces; the line text starts 7 bytes after the "\n".
  for (size_t at = help.out.find("\n      "); at != std::string::npos;
       at = help.out.find("\n      ", at + 1)) {
    const std::string line = help.out.substr(at + 7, help.out.find('\n', at + 1) - at - 7);
    // Only lines whose first '^' comes before any space are rule strings; prose lines are skipped.
    if (line.find('^') == std::string::npos || line.find(' ') < line.find('^')) continue;
    SCOPED_TRACE(line);
    const std::string field(RuleFieldName(line));
    // The type code is the byte after the field name and its '^': "email^1^0^m" gives "1".
    codes.insert(line.substr(field.size() + 1, 1));
    EXPECT_EQ(RestoredRuleDisplayText(line).find(field + " ("), 0u);
    const std::string page =
        dir.Write("p.htm", "<head></head><form name=f><input name=" + field + "></form>");
    const CliRun built = Cli({"build", page, "--account", "12864", "--form-number", "1",
                              "--template", tmpl, "--rule", line});
    EXPECT_EQ(built.code, 0) << built.err;
    // The build stores the example unchanged in the page's SKDATA comment.
    EXPECT_NE(built.out.find("//SKDATA:" + line + ":;"), std::string::npos);
  }
  // The examples must cover all four rule types, 0 to 3.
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
  ASSERT_EQ(Shell(work, "gzip -c " + work.Path("order.htm") + " >" + work.Path("order.htm.gz")).code, 0);
  const std::string bin = std::filesystem::path(SKELVANE_CLI).parent_path().string();
  // 10 is the length of "Examples:\n"; everything after it is the examples.
  const std::string examples = help.out.substr(help.out.find("Examples:\n") + 10);
  std::string command;
  size_t ran = 0;
  for (size_t at = 0; at < examples.size();) {
    const size_t end = examples.find('\n', at);
    std::string line = examples.substr(at, end - at);
    at = end + 1;
    command += line;
    // A line ending in a backslash continues on the next, so the pieces are joined into one
    // command.
    if (command.ends_with("\\")) {
      command.pop_back();
      continue;
    }
    SCOPED_TRACE(command);
    // The built program's folder goes first on PATH, so the examples can call skelvane-cli by
    // name, and an empty profile folder is used.
    const CliRun r = Shell(work, "cd " + work.Path("") + " && export PATH=" + bin + ":$PATH" +
                                     " SKELVANE_PROFILE_DIR=" + profile.Path("") + " && " + command);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ++ran;
    command.clear();
  }
  EXPECT_GE(ran, 5u);
  // Some example must have changed site/two.htm, and another must have written new.htm with
  // account 23456 and form 1.
  EXPECT_NE(TempDir::Read(work.Path("site/two.htm")), order);
  EXPECT_NE(TempDir::Read(work.Path("new.htm")).find("value=\"23456-1\""), std::string::npos);
}

TEST(CliProgramStreams, DashesPipesAndFullDisks) {
  TempDir dir, profile;
  const std::string cli = SKELVANE_CLI;
  const std::string page = dir.Write("p.htm", kPage);
  // Each shell command runs in the page's folder with an empty profile folder.
  const std::string in_dir = "cd " + dir.Path("") + " && SKELVANE_PROFILE_DIR=" + profile.Path("") + " ";

  const CliRun fields = Shell(dir, in_dir + cli + " fields - <" + page);
  EXPECT_EQ(fields.code, 0) << fields.err;
  EXPECT_EQ(fields.out, "email\nzip\n");

  // No file "-": the page goes to standard output.
  const std::string build = cli + " build p.htm --account 12864 --form-number 1";
  const CliRun to_stdout = Shell(dir, in_dir + build + " -o -");
  EXPECT_EQ(to_stdout.code, 0) << to_stdout.err;
  // "-o -" writes to standard output and creates no file named "-".
  EXPECT_FALSE(std::filesystem::exists(dir.Path("-")));
  EXPECT_EQ(to_stdout.out, Shell(dir, in_dir + build).out);
  // The template installed beside the program, reached through a link as
  // from a bin folder.
  EXPECT_NE(to_stdout.out.find("SKELVANE-BEGIN"), std::string::npos);
  // Run through a link, the program still finds the template beside the program and builds the
  // same page.
  std::filesystem::create_symlink(cli, dir.Path("linked-cli"));
  const CliRun linked = Shell(dir, in_dir + "./linked-cli build p.htm --account 12864 --form-number 1");
  EXPECT_EQ(linked.code, 0) << linked.err;
  EXPECT_EQ(linked.out, to_stdout.out);

  // Writes to /dev/full fail with "No space left on device", and that must turn into exit 1 with
  // the reason.
  const CliRun full = Shell(dir, in_dir + cli + " forms p.htm >/dev/full");
  EXPECT_EQ(full.code, 1);
  EXPECT_EQ(full.err, "skelvane-cli: Cannot write standard output: No space left on device\n");
}

}  // namespace
}  // namespace skelvane
