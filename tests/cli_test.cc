/*
 * Exercises the skelvane-cli commands forms, fields, rules, build and set-program-folder by
 * calling Cli in-process with an argument list and checking the exit code, standard output and
 * standard error it returns. The exit codes the tests expect are 0 for success, 1 when a page,
 * template, output file or setting cannot be used, and 2 for a bad command line. The CliTest
 * fixture writes a two-form page and a template into a fresh TempDir before each test, and Build
 * prepends the arguments a valid build needs. The last test runs the real binary through the shell
 * to check its streams.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "job/page_loader.h"
#include "output/page_builder.h"
#include "output/form_tag_rewrite.h"
#include "output/processor_account.h"
#include "page/form_numbering.h"
#include "cli_run.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

// Form a holds email and zip and form b holds note. The SKDATA line inside the script comment
// carries the stored rules for form a's fields, each entry ending in ":;", and lines end in CRLF
// as pages saved on Windows do.
const std::string kTwoForms =
    "<html><head></head><body>\r\n"
    "<script>/*\r\n//SKDATA:email^1^0^Bad address:;zip^2^5^9^-^0^Bad zip:;\r\n*/</script>\r\n"
    "<form name=\"a\" action=\"a.cgi\"><input name=email><input name=zip></form>\r\n"
    "<form name=\"b\"><textarea name=note></textarea></form>\r\n</body></html>";

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = dir_.Write("page.htm", kTwoForms);
    template_ = dir_.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->TEMPLATE");
  }
  // Every build gets account 12864, form number 3 and the fixture's template, so the hidden value
  // expected later is "12864-3".
  CliRun Build(std::vector<std::string> extra) {
    std::vector<std::string> args = {"build", page_, "--account", "12864", "--form-number", "3",
                                     "--template", template_};
    // Extra options come after the fixed ones, so a later --template or --account replaces the
    // fixture's value; the missing-template and embedded tests rely on this.
    args.insert(args.end(), extra.begin(), extra.end());
    return Cli(args);
  }

  TempDir dir_;
  std::string page_;
  std::string template_;
};

TEST_F(CliTest, Forms) {
  CliRun r = Cli({"forms", page_});
  EXPECT_EQ(r.code, 0);
  // Each form is listed as its 1-based number, a tab, and its opening tag exactly as it appears in
  // the page.
  EXPECT_EQ(r.out, "1\t<form name=\"a\" action=\"a.cgi\">\n2\t<form name=\"b\">\n");
}

TEST_F(CliTest, FieldsOfTheChosenForm) {
  // Without --select the first form's fields are listed.
  EXPECT_EQ(Cli({"fields", page_}).out, "email\nzip\n");
  EXPECT_EQ(Cli({"fields", page_, "--select", "2"}).out, "note\n");
  // Asking for form 3 of a two-form page is a usage error (exit 2), not a page problem, and prints
  // nothing on standard output.
  CliRun missing = Cli({"fields", page_, "--select", "3"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("no form 3"), std::string::npos);
  // With one form the choice is never asked for.
  std::string one = dir_.Write("one.htm", "<form><input name=x></form>");
  EXPECT_EQ(Cli({"fields", one, "--select", "3"}).out, "x\n");
}

TEST_F(CliTest, Rules) {
  // Each stored rule is printed on its own line, without the ":;" that ends it in the page.
  EXPECT_EQ(Cli({"rules", page_}).out, "email^1^0^Bad address\nzip^2^5^9^-^0^Bad zip\n");
  EXPECT_EQ(Cli({"rules", page_, "--display"}).out, "email (email)\nzip (number sequence)\n");
}

TEST_F(CliTest, PageProblemsExitOne) {
  std::string no_form = dir_.Write("none.htm", "<p>no form here</p>");
  // A page without a form is a page problem for all three reading commands: exit 1 and a message
  // naming the path.
  for (const char* command : {"forms", "fields", "rules"}) {
    SCOPED_TRACE(command);
    CliRun r = Cli({command, no_form});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "skelvane-cli: " + no_form + ": " + std::string(kNoFormMessage) + "\n");
  }
  CliRun missing = Cli({"fields", dir_.Path("gone.htm")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "skelvane-cli: Cannot open file " + dir_.Path("gone.htm") +
                             ": No such file or directory\n");

  // The page has a form but no HEAD or BODY tag, so a build that has a rule to insert fails with
  // exit 1.
  std::string headless = dir_.Write("headless.htm", "<form><input name=a></form>");
  CliRun no_head = Cli({"build", headless, "--account", "12864", "--form-number", "1", "--template",
                     template_, "--rule", "a^1^0^m"});
  EXPECT_EQ(no_head.code, 1);
  EXPECT_NE(no_head.err.find("does not contain <HEAD> or <BODY>"), std::string::npos);

  // The later --template wins over the fixture's, and the unreadable file is reported with the
  // system's error text.
  CliRun no_template = Build({"--template", dir_.Path("nope.txt")});
  EXPECT_EQ(no_template.code, 1);
  EXPECT_EQ(no_template.err, "skelvane-cli: Cannot open file " + dir_.Path("nope.txt") +
                                 ": No such file or directory\n");
}

TEST_F(CliTest, BuildUsesStoredRulesUnlessToldOtherwise) {
  CliRun stored = Build({});
  ASSERT_EQ(stored.code, 0) << stored.err;
  // With no rule options, build copies the page's stored rules into its output.
  EXPECT_NE(stored.out.find("//SKDATA:email^1^0^Bad address:;zip^2^5^9^-^0^Bad zip:;"),
            std::string::npos);
  EXPECT_NE(stored.out.find("value=\"12864-3\""), std::string::npos);
  // The zip rule becomes a check call on document.a.zip, addressed through the form's name "a".
  EXPECT_NE(stored.out.find("skelvane_numseq(document.a.zip)"), std::string::npos);

  // --rule replaces the stored rules, and --select 2 aims the build at form b, so the note rule
  // becomes a filled-in check on document.b.note.
  CliRun given = Build({"--rule", "note^0^1^0^0^Say something", "--select", "2"});
  ASSERT_EQ(given.code, 0);
  EXPECT_NE(given.out.find("//SKDATA:note^0^1^0^0^Say something:;\r\n"), std::string::npos);
  EXPECT_NE(given.out.find("skelvane_filledin(document.b.note)"), std::string::npos);

  // --no-rules leaves no SKELVANE text in the output at all, yet the form action is still pointed
  // at the processor.
  CliRun none = Build({"--no-rules"});
  ASSERT_EQ(none.code, 0);
  EXPECT_EQ(none.out.find("SKELVANE"), std::string::npos);
  EXPECT_NE(none.out.find(std::string(kProcessorActionText)), std::string::npos);
}

TEST_F(CliTest, BuildRefusals) {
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
    // Every refusal exits 2, writes nothing to standard output, and explains itself on standard
    // error.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(r.err.empty());
  }
  // Usage errors end with the hint line pointing to --help.
  EXPECT_EQ(Cli({"fields"}).err, "skelvane-cli: fields needs a PAGE\nTry 'skelvane-cli --help'.\n");
}

// Pages the engine cannot work on: every command says why, exit 1, and
// nothing is written.
TEST_F(CliTest, PagesThatCannotBeProcessed) {
  using namespace std::string_literals;
  // A little-endian byte-order mark followed by each byte of the ASCII page and then a NUL gives
  // the same page saved as UTF-16LE.
  std::string wide = "\xFF\xFE"s;
  for (char c : kTwoForms) wide += std::string(1, c) + '\0';
  // The markers that delimit an inserted block; a page whose existing block already holds a form
  // cannot be built.
  const std::string begin = "<!-- SKELVANE-BEGIN -->", end = "<!-- SKELVANE-END -->";
  struct Case {
    const char* name;
    std::string page;
    std::vector<std::string> commands;
    std::string says;
  } cases[] = {
      {"UTF-16", wide, {"forms", "fields", "rules", "build"}, "saved as UTF-16 (little-endian)"},
      {"form inside an earlier block",
       "<head>" + begin + "<form name=a><input name=x></form>" + end + "</head>", {"build"},
       std::string(kBlockHoldsFormMessage)},
  };
  const std::string out = dir_.Path("out.htm");
  for (const Case& c : cases) {
    for (const std::string& command : c.commands) {
      SCOPED_TRACE(std::string(c.name) + ", " + command);
      const std::string page = dir_.Write("bad.htm", c.page);
      // The output file is seeded before each run so the test can show that a refused page leaves
      // it untouched.
      dir_.Write("out.htm", "previous result");
      std::vector<std::string> args = {command, page};
      if (command == "build") {
        args.insert(args.end(), {"--account", "12864", "--form-number", "1", "--template",
                                 template_, "-o", out});
      }
      CliRun r = Cli(args);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(TempDir::Read(out), "previous result");
    }
  }
}

TEST_F(CliTest, NulBytesGoThroughWhole) {
  using namespace std::string_literals;
  // The "s" suffix keeps the embedded NUL bytes in the string instead of ending it at the first
  // one.
  const std::string page = dir_.Write(
      "nul.htm", "<html><head>\0</head><body><form name=a><input name=\"x\0y\"></form>\0end"s);
  CliRun fields = Cli({"fields", page});
  ASSERT_EQ(fields.code, 0) << fields.err;
  // The field name keeps its NUL byte.
  EXPECT_EQ(fields.out, "x\0y\n"s);
  CliRun nul = Cli({"build", page, "--account", "12864", "--form-number", "1", "--template",
                    template_, "--no-rules"});
  ASSERT_EQ(nul.code, 0) << nul.err;
  // Build leaves the page's bytes outside its insertions intact, NULs included, from start to end.
  EXPECT_TRUE(nul.out.starts_with("<html><head>\0</head>"s));
  EXPECT_TRUE(nul.out.ends_with("</form>\0end"s));
}

TEST_F(CliTest, EmbeddedTakesTheAccountAsItStands) {
  // In embedded mode an empty account yields neither the process.cgi action nor the skelvane
  // hidden field.
  CliRun empty = Build({"--embedded", "--account", ""});
  ASSERT_EQ(empty.code, 0) << empty.err;
  EXPECT_EQ(empty.out.find("process.cgi"), std::string::npos);
  EXPECT_EQ(empty.out.find("name=\"skelvane\""), std::string::npos);
  // An account refused in a normal build is used as given when embedded.
  CliRun low = Build({"--embedded", "--account", "12863"});
  ASSERT_EQ(low.code, 0);
  EXPECT_NE(low.out.find("value=\"12863-3\""), std::string::npos);
}

TEST_F(CliTest, OutputFileIsReplacedWholeOrNotAtAll) {
  std::string out = dir_.Write("out.htm", "previous result");
  // With -o the result goes only to the file, and that file matches what a build without -o
  // prints.
  CliRun ok = Build({"-o", out});
  ASSERT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(TempDir::Read(out), Build({}).out);

  dir_.Write("out.htm", "previous result");
  // A page with a form but no HEAD or BODY fails to build, and the file given to -o keeps its old
  // contents.
  std::string headless = dir_.Write("headless.htm", "<form>");
  CliRun failed = Cli({"build", headless, "--account", "12864", "--form-number", "1", "--template",
                    template_, "--rule", "a^1^0^m", "-o", out});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(TempDir::Read(out), "previous result");

  // A path in a missing directory fails with "Cannot create file" and exit 1.
  CliRun unwritable = Build({"-o", dir_.Path("no/such/dir.htm")});
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_EQ(unwritable.err, "skelvane-cli: Cannot create file " + dir_.Path("no/such/dir.htm") +
                                ": No such file or directory\n");
}

TEST_F(CliTest, TemplateFromTheProgramFolder) {
  TempDir profile;
  TempDir program;
  program.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->FROM-PROGRAM-FOLDER");
  // The profile's skelvane.ini names the program folder in its "main dir" setting, and a build
  // without --template reads skmodel.txt from that folder.
  profile.Write("skelvane.ini", "[Settings]\r\nmain dir=" + program.Path("") + "\r\n");
  ScopedProfileDir use(profile.Path(""));
  CliRun r = Cli({"build", page_, "--account", "12864", "--form-number", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("FROM-PROGRAM-FOLDER"), std::string::npos);
}

TEST_F(CliTest, SetProgramFolderIsWhereBuildFindsTheTemplate) {
  TempDir profile;
  TempDir program;
  program.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->SET-BY-COMMAND");
  const std::string ini =
      profile.Write("skelvane.ini", "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=/old/\r\n");
  ScopedProfileDir use(profile.Path(""));
  std::string folder = program.Path("");
  while (folder.ends_with('/')) folder.pop_back();

  CliRun set = Cli({"set-program-folder", folder});
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, "");
  // Only the "main dir" line changes, with a "/" appended; the comment, the section, other keys
  // and the CRLF line ends are kept.
  EXPECT_EQ(TempDir::Read(ini),
            "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=" + folder + "/\r\n");
  CliRun r = Cli({"build", page_, "--account", "12864", "--form-number", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("SET-BY-COMMAND"), std::string::npos);

  // A folder given with its "/" gets no second one.
  ASSERT_EQ(Cli({"set-program-folder", folder + "/"}).code, 0);
  EXPECT_NE(TempDir::Read(ini).find("main dir=" + folder + "/\r\n"), std::string::npos);
  // An empty folder, no folder, two folders or a foreign option are each usage errors (exit 2),
  // and none of them alters the ini file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set-program-folder", ""}, {"set-program-folder"},
        {"set-program-folder", "/a", "/b"}, {"set-program-folder", "/a", "--display"}}) {
    EXPECT_EQ(Cli(args).code, 2) << args.size();
  }
  EXPECT_NE(TempDir::Read(ini).find("main dir=" + folder + "/\r\n"), std::string::npos);
}

TEST(CliProgram, StreamsAndExitCodes) {
  TempDir dir;
  std::string page = dir.Write("p.htm", "<form><input name=x></form>");
  // Runs the real binary through the shell, sending standard output and error to files so both
  // streams can be read separately.
  auto run = [&](const std::string& args) {
    std::string cmd = std::string(SKELVANE_CLI) + " " + args + " >" + dir.Path("out") + " 2>" +
                      dir.Path("err");
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, so WEXITSTATUS recovers the program's exit code.
    return CliRun{WEXITSTATUS(status), TempDir::Read(dir.Path("out")), TempDir::Read(dir.Path("err"))};
  };
  CliRun fields = run("fields " + page);
  EXPECT_EQ(fields.code, 0);
  EXPECT_EQ(fields.out, "x\n");
  EXPECT_EQ(fields.err, "");
  CliRun help = run("--help");
  EXPECT_EQ(help.code, 0);
  // rfind with start position 0 succeeds only on a match at the start, so this checks that help
  // output begins with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: skelvane-cli", 0), 0u);
  CliRun version = run("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("skelvane-cli ", 0), 0u);
  CliRun usage = run("frobnicate");
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, "skelvane-cli: unknown command 'frobnicate'\nTry 'skelvane-cli --help'.\n");
  const std::string none = dir.Write("n.htm", "<p>");
  CliRun no_form = run("fields " + none);
  EXPECT_EQ(no_form.code, 1);
  EXPECT_EQ(no_form.err, "skelvane-cli: " + none + ": " + std::string(kNoFormMessage) + "\n");
}

}  // namespace
}  // namespace skelvane
