// skelvane-cli as a program: "-" for the standard streams, exit codes, and
// messages that name the file and the reason for pages it cannot process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "job/page_loader.h"
#include "output/page_builder.h"
#include "output/processor_account.h"
#include "page/page_encoding.h"
#include "platform/file_error.h"
#include "rules/stored_rules.h"

namespace skelvane {
namespace {

using namespace std::string_literals;

using CliProgramTest = CliFixture;

// Each command must print the same bytes whether the page is named by its path or given as "-",
// which reads it through the context's read_input.
TEST_F(CliProgramTest, DashIsStandardInput) {
  // read_input in this context hands back kTwoForms and reports no error.
  const CliContext input = ContextWith(kTwoForms);
  const std::vector<std::vector<std::string>> commands = {
      {"forms"}, {"forms", "--json"}, {"fields", "--select", "2"}, {"rules", "--display"},
      {"rules", "--json"}};
  for (const std::vector<std::string>& command : commands) {
    // The trace shows the command and its first option, for example "rules --display".
    SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
    std::vector<std::string> from_file = command, from_input = command;
    // The page or "-" goes straight after the command name, so {"fields", "--select", "2"} becomes
    // {"fields", page_, "--select", "2"}.
    from_file.insert(from_file.begin() + 1, page_);
    from_input.insert(from_input.begin() + 1, "-");
    const CliRun file = Cli(from_file);
    const CliRun in = Cli(from_input, input);
    ASSERT_EQ(file.code, 0) << file.err;
    EXPECT_EQ(in.code, 0) << in.err;
    EXPECT_EQ(in.out, file.out);
  }
  // The build from a path is the reference that both "-" runs below must match.
  const CliRun built = Cli(BuildArgs(page_));
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(Cli(BuildArgs("-"), input).out, built.out);
  // "-o -" is standard output, as without -o.
  EXPECT_EQ(Cli(BuildArgs("-", {"-o", "-"}), input).out, built.out);
  // A file named "-" is reached by a path.
  dir_.Write("-", kTwoForms);
  // dir_.Path("-") is a full path, so it names the file rather than standard input and lists form
  // 1's email and zip.
  EXPECT_EQ(Cli({"fields", dir_.Path("-")}).out, "email\nzip\n");

  CliContext broken;
  // read_input reports failure by returning an error number; EIO here stands for a read that
  // fails.
  broken.read_input = [](std::string*) { return EIO; };
  const CliRun failed = Cli({"fields", "-"}, broken);
  EXPECT_EQ(failed.code, 1);
  // A failed read exits 1, and the message names standard input with the system's text for the
  // error number.
  EXPECT_EQ(failed.err, "skelvane-cli: Cannot read standard input: Input/output error\n");
}

// Problems with a page or file exit 1, apart from the usage errors that exit 2 elsewhere in these
// tests.
TEST_F(CliProgramTest, PageProblemsExitOne) {
  std::string no_form = dir_.Write("none.htm", "<p>no form here</p>");
  for (const char* command : {"forms", "fields", "rules"}) {
    SCOPED_TRACE(command);
    CliRun r = Cli({command, no_form});
    EXPECT_EQ(r.code, 1);
    // A page without a form gets the same message from each of the three read commands, after the
    // program name and the path.
    EXPECT_EQ(r.err, "skelvane-cli: " + no_form + ": " + std::string(kNoFormMessage) + "\n");
  }
  CliRun missing = Cli({"fields", dir_.Path("gone.htm")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.err, "skelvane-cli: Cannot open file " + dir_.Path("gone.htm") +
                             ": No such file or directory\n");

  std::string headless = dir_.Write("headless.htm", "<form><input name=a></form>");
  // The page has a form but neither <HEAD> nor <BODY>, so build with a rule has nowhere to put its
  // script.
  CliRun no_head = Cli({"build", headless, "--account", "12864", "--form-number", "1", "--template",
                     template_, "--rule", "a^1^0^m"});
  EXPECT_EQ(no_head.code, 1);
  EXPECT_NE(no_head.err.find("does not contain <HEAD> or <BODY>"), std::string::npos);

  // Build appends this --template after the one BuildArgs gives, and the expected message names
  // the later path.
  CliRun no_template = Build({"--template", dir_.Path("nope.txt")});
  EXPECT_EQ(no_template.code, 1);
  EXPECT_EQ(no_template.err, "skelvane-cli: Cannot open file " + dir_.Path("nope.txt") +
                                 ": No such file or directory\n");
}

// Pages the engine cannot work on: every command says why, exit 1, and
// nothing is written.
TEST_F(CliProgramTest, PagesThatCannotBeProcessed) {
  using namespace std::string_literals;
  std::string wide = "\xFF\xFE"s;
  // The page becomes the byte-order mark \xFF\xFE followed by each byte of kTwoForms and a zero
  // byte, the UTF-16 little-endian form of ASCII text.
  for (char c : kTwoForms) wide += std::string(1, c) + '\0';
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
      // out.htm is rewritten before every run so the last check shows that a refused build leaves
      // an existing output file as it was.
      dir_.Write("out.htm", "previous result");
      std::vector<std::string> args = {command, page};
      // Only build takes the account, form number, template and -o; the other commands get just
      // the page.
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

TEST_F(CliProgramTest, NulBytesGoThroughWhole) {
  using namespace std::string_literals;
  const std::string page = dir_.Write(
      "nul.htm", "<html><head>\0</head><body><form name=a><input name=\"x\0y\"></form>\0end"s);
  CliRun fields = Cli({"fields", page});
  ASSERT_EQ(fields.code, 0) << fields.err;
  EXPECT_EQ(fields.out, "x\0y\n"s);
  // --no-rules lets build run without rules, and its output must begin and end with the page's own
  // bytes, zero bytes included.
  CliRun nul = Cli({"build", page, "--account", "12864", "--form-number", "1", "--template",
                    template_, "--no-rules"});
  ASSERT_EQ(nul.code, 0) << nul.err;
  EXPECT_TRUE(nul.out.starts_with("<html><head>\0</head>"s));
  EXPECT_TRUE(nul.out.ends_with("</form>\0end"s));
}

// Every message starts with the program's name, names the file it
// concerns and, for a file, the system's reason; the wizard's texts follow
// unchanged.
TEST_F(CliProgramTest, MessagesNameTheFileAndTheReason) {
  std::string wide = "\xFF\xFE"s;
  for (char c : kTwoForms) wide += std::string(1, c) + '\0';
  const std::string none = dir_.Write("none.htm", "<p>no form</p>");
  const std::string headless = dir_.Write("headless.htm", "<form><input name=a></form>");
  const std::string utf16 = dir_.Write("wide.htm", wide);
  // dir_.Path("") is the test's folder itself, given where a file is expected.
  const std::string folder = dir_.Path("");
  struct Case {
    std::string name;
    std::vector<std::string> args;
    // The exit code expected; err is the message without the program name and the final line
    // break, which the loop adds.
    int code;
    std::string err;
  } cases[] = {
      {"no form", {"forms", none}, 1, none + ": " + std::string(kNoFormMessage)},
      {"no form, fields", {"fields", none}, 1, none + ": " + std::string(kNoFormMessage)},
      {"no form, build", BuildArgs(none), 1, none + ": " + std::string(kNoFormMessage)},
      {"UTF-16", {"rules", utf16}, 1, utf16 + ": " + *UnreadableEncodingMessage(wide)},
      {"no head", BuildArgs(headless, {"--rule", "a^1^0^m"}), 1,
       headless + ": " + std::string(kMissingHeadMessage) +
           "\nskelvane-cli: to put the script just before the form, use --script-before-form"},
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
    EXPECT_EQ(r.err, "skelvane-cli: " + c.err + "\n");
  }
  const CliRun in = Cli({"fields", "-"}, ContextWith("<p>"));
  // A page read from standard input is named "standard input" where a path would stand.
  EXPECT_EQ(in.err, "skelvane-cli: standard input: " + std::string(kNoFormMessage) + "\n");
}

// A rule stored in the page cannot move the terminal's cursor or retitle
// its window through a message: page text in messages has its control
// bytes, C1 controls, bytes that are not UTF-8 and backslashes escaped,
// while the listing on standard output keeps every byte.
TEST_F(CliProgramTest, PageTextInMessagesIsEscaped) {
  struct Case {
    std::string name;
    std::string field;  // as stored in the page
    // Control bytes, DEL and bytes that are not UTF-8 show as a backslash and three octal digits
    // (ESC as \033, tab as \011), and a backslash is doubled.
    std::string shown;  // as the message shows it
  } cases[] = {
      {"window title", "\x1B]0;owned\x07", "\\033]0;owned\\007"},
      {"cursor moves", "a\x1B[2J\x1B[H\bb", "a\\033[2J\\033[H\\010b"},
      {"tab, DEL", "a\tb\x7F", "a\\011b\\177"},
      {"C1 control sequence", "a\xC2\x9B" "2J", "a\\302\\2332J"},
      {"Latin-1", "caf\xE9", "caf\\351"},
      {"UTF-8 stays", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"backslash", "a\\033", "a\\\\033"},
      {"plain", "email", "email"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case ends its rule with the message a</b, which WhyRuleCannotBeStored refuses, so the
    // field name reaches an error message.
    const std::string rule = c.field + "^1^0^a</b";
    const std::string page = dir_.Write(
        "stored.htm", "<html><head><script>/*\r\n//SKDATA:" + rule +
                          ":;\r\n*/</script></head><form><input name=a></form></html>");
    // A stored rule that is refused fails build with exit 1 and names the page; the same rule
    // given by --rule exits 2 and names no file.
    const CliRun stored = Cli(BuildArgs(page));
    EXPECT_EQ(stored.code, 1);
    EXPECT_EQ(stored.err,
              "skelvane-cli: " + page + ": " + *WhyRuleCannotBeStored(c.shown + "^1^0^a</b") + "\n");
    const CliRun given = Cli(BuildArgs(page_, {"--rule", rule}));
    EXPECT_EQ(given.code, 2);
    EXPECT_EQ(given.err, "skelvane-cli: " + *WhyRuleCannotBeStored(c.shown + "^1^0^a</b") + "\n");
    const CliRun listed = Cli({"rules", page});
    EXPECT_EQ(listed.code, 0);
    // The listing writes the stored rule byte for byte, escape bytes and all.
    EXPECT_EQ(listed.out, rule + "\n");
  }
}

TEST(CliProgram, StreamsAndExitCodes) {
  TempDir dir;
  std::string page = dir.Write("p.htm", "<form><input name=x></form>");
  // Runs the built program through the shell, with its streams sent to files of dir; WEXITSTATUS
  // takes the exit code out of the wait status.
  auto run = [&](const std::string& args) {
    std::string cmd = std::string(SKELVANE_CLI) + " " + args + " >" + dir.Path("out") + " 2>" +
                      dir.Path("err");
    int status = std::system(cmd.c_str());
    return CliRun{WEXITSTATUS(status), TempDir::Read(dir.Path("out")), TempDir::Read(dir.Path("err"))};
  };
  CliRun fields = run("fields " + page);
  EXPECT_EQ(fields.code, 0);
  EXPECT_EQ(fields.out, "x\n");
  EXPECT_EQ(fields.err, "");
  CliRun help = run("--help");
  EXPECT_EQ(help.code, 0);
  // rfind at position 0 checks only that the text begins with "Usage: skelvane-cli".
  EXPECT_EQ(help.out.rfind("Usage: skelvane-cli", 0), 0u);
  CliRun version = run("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out.rfind("skelvane-cli ", 0), 0u);
  // An unknown command is a usage error: exit 2, nothing on standard output, and a pointer to
  // --help.
  CliRun usage = run("frobnicate");
  EXPECT_EQ(usage.code, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, "skelvane-cli: unknown command 'frobnicate'\nTry 'skelvane-cli --help'.\n");
  const std::string none = dir.Write("n.htm", "<p>");
  CliRun no_form = run("fields " + none);
  EXPECT_EQ(no_form.code, 1);
  EXPECT_EQ(no_form.err, "skelvane-cli: " + none + ": " + std::string(kNoFormMessage) + "\n");
}

TEST(CliProgramStreams, DashesPipesAndFullDisks) {
  TempDir dir, profile;
  const std::string cli = SKELVANE_CLI;
  const std::string page = dir.Write("p.htm", kTwoForms);
  // Each command runs from the page's folder, with SKELVANE_PROFILE_DIR pointing at an empty
  // profile folder of its own.
  const std::string in_dir = "cd " + dir.Path("") + " && SKELVANE_PROFILE_DIR=" + profile.Path("") + " ";

  // "-" is given the page through a shell redirect into standard input.
  const CliRun fields = Shell(dir, in_dir + cli + " fields - <" + page);
  EXPECT_EQ(fields.code, 0) << fields.err;
  EXPECT_EQ(fields.out, "email\nzip\n");

  // No file "-": the page goes to standard output.
  const std::string build = cli + " build p.htm --account 12864 --form-number 1";
  const CliRun to_stdout = Shell(dir, in_dir + build + " -o -");
  EXPECT_EQ(to_stdout.code, 0) << to_stdout.err;
  // -o - means standard output, so no file named "-" appears in the folder.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("-")));
  EXPECT_EQ(to_stdout.out, Shell(dir, in_dir + build).out);
  // The template installed beside the program, reached through a link as
  // from a bin folder.
  EXPECT_NE(to_stdout.out.find("SKELVANE-BEGIN"), std::string::npos);
  // Run through a link in another folder, the program still finds the template installed beside it
  // and builds the same page.
  std::filesystem::create_symlink(cli, dir.Path("linked-cli"));
  const CliRun linked = Shell(dir, in_dir + "./linked-cli build p.htm --account 12864 --form-number 1");
  EXPECT_EQ(linked.code, 0) << linked.err;
  EXPECT_EQ(linked.out, to_stdout.out);

  // Writes to /dev/full fail with ENOSPC, so a failed write to standard output gives exit 1 and
  // the system's reason.
  const CliRun full = Shell(dir, in_dir + cli + " forms p.htm >/dev/full");
  EXPECT_EQ(full.code, 1);
  EXPECT_EQ(full.err, "skelvane-cli: Cannot write standard output: No space left on device\n");
}

}  // namespace
}  // namespace skelvane
