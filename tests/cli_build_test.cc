// skelvane-cli build: the rules it uses, the account, where the page goes
// (standard output, -o, --in-place), --diff, and where it finds the
// template.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli_fixture.h"
#include "diff_tools.h"
#include "job/page_loader.h"
#include "output/form_tag_rewrite.h"
#include "output/page_builder.h"
#include "output/validation_block.h"
#include "platform/file_error.h"
#include "rules/stored_rules.h"
#include "test_text.h"
#include "test_user.h"

namespace skelvane {
namespace {

using CliBuildTest = CliFixture;

// The second line of the refusal for a page without a head. It follows the kMissingHeadMessage
// line in both the single-page and the batch expectations below.
const std::string kScriptBeforeFormHint =
    "to put the script just before the form, use --script-before-form";

// Build({}) runs the fixture page with the fixture's account, form and template. The three runs
// differ only in where the rules come from.
TEST_F(CliBuildTest, BuildUsesStoredRulesUnlessToldOtherwise) {
  CliRun stored = Build({});
  ASSERT_EQ(stored.code, 0) << stored.err;
  // With neither --rule nor --no-rules, the rules already stored in the page are read back and
  // written again into the SKDATA line. They are also turned into checks, such as the
  // skelvane_numseq call for zip.
  EXPECT_NE(stored.out.find("//SKDATA:email^1^0^Bad address:;zip^2^5^9^-^0^Bad zip:;"),
            std::string::npos);
  // The account shows up as the value of the hidden field.
  EXPECT_NE(stored.out.find("value=\"12864-3\""), std::string::npos);
  EXPECT_NE(stored.out.find("skelvane_numseq(document.a.zip)"), std::string::npos);

  // A given rule replaces the stored ones entirely, and --select 2 puts its check on the page's
  // second form, named b here.
  CliRun given = Build({"--rule", "note^0^1^0^0^Say something", "--select", "2"});
  ASSERT_EQ(given.code, 0);
  EXPECT_NE(given.out.find("//SKDATA:note^0^1^0^0^Say something:;\r\n"), std::string::npos);
  EXPECT_NE(given.out.find("skelvane_filledin(document.b.note)"), std::string::npos);

  // --no-rules leaves out every SKELVANE marker, yet the form's action still becomes
  // kProcessorActionText.
  CliRun none = Build({"--no-rules"});
  ASSERT_EQ(none.code, 0);
  EXPECT_EQ(none.out.find("SKELVANE"), std::string::npos);
  EXPECT_NE(none.out.find(std::string(kProcessorActionText)), std::string::npos);
}

// A rule without a field name, given or stored in the page, is refused as
// a rule that cannot be stored is: nothing is written.
TEST_F(CliBuildTest, RulesWithoutAFieldNameAreRefused) {
  const std::string nameless = "^0^1^0^0^Say something";
  // Returns the refusal text from WhyRuleCannotBeBuilt. A rule that does build yields "(built)",
  // so a case whose rule unexpectedly builds fails on that visible text rather than on an empty
  // message.
  auto why = [](std::string_view rule) { return WhyRuleCannotBeBuilt(rule).value_or("(built)"); };
  // The same nameless rule, this time stored in the page's SKDATA comment rather than given on the
  // command line.
  const std::string stored = dir_.Write(
      "stored.htm", "<html><head><script>/*\r\n//SKDATA:" + nameless +
                        ":;\r\n*/</script></head><form><input name=a></form></html>");
  // A bad rule on the command line exits 2 with the bare reason. A bad rule found in a page exits
  // 1, prefixed by the page's path, and in place it adds the batch count line.
  struct Case {
    std::string name;
    std::string page;
    std::vector<std::string> options;
    int code;
    std::string err;
  } cases[] = {
      {"given", page_, {"--rule", nameless}, 2, why(nameless)},
      {"given after a good rule", page_, {"--rule", "email^1^0^m", "--rule", "^1^0^m"}, 2,
       why("^1^0^m")},
      {"empty", page_, {"--rule", ""}, 2, why("")},
      {"stored", stored, {}, 1, stored + ": " + why(nameless)},
      {"stored, in place", stored, {"--in-place"}, 1,
       stored + ": " + why(nameless) + "\nskelvane-cli: 1 of 1 page not updated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = TempDir::Read(c.page);
    // OUT starts with known text, so any write to it, even a partial one, shows.
    const std::string out = dir_.Write("out.htm", "previous result");
    std::vector<std::string> options = c.options;
    // Without --in-place the result is sent to OUT. With it, the page itself is the target, and it
    // must also stay as it was.
    if (std::find(options.begin(), options.end(), "--in-place") == options.end()) {
      options.insert(options.end(), {"-o", out});
    }
    const CliRun r = Cli(BuildArgs(c.page, options));
    EXPECT_EQ(r.code, c.code);
    // Nothing reaches standard output, and the refusal is the only line on standard error.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "skelvane-cli: " + c.err + "\n");
    EXPECT_EQ(TempDir::Read(out), "previous result");
    EXPECT_EQ(TempDir::Read(c.page), before);
  }
  // A named rule whose code names no type is stored, and checks nothing.
  const CliRun odd = Build({"--rule", "email^7^x"});
  // The test sees this through the SKDATA line holding the rule verbatim and through the absence
  // of any "if (!" in the page.
  ASSERT_EQ(odd.code, 0) << odd.err;
  EXPECT_NE(odd.out.find("//SKDATA:email^7^x:;"), std::string::npos);
  EXPECT_EQ(odd.out.find("if (!"), std::string::npos);
}

// An include file, without head or body: refused with a way out, and with
// --script-before-form the script goes in front of the form, once however
// often the page is built.
TEST_F(CliBuildTest, ScriptBeforeTheForm) {
  // A PHP include with no html, head or body: only text and a form named f.
  const std::string include =
      "<?php $title = 'Order'; ?>\n<p>Order</p>\n<form name=f><input name=a></form>\n";
  const std::string page = dir_.Write("include.php", include);
  const std::vector<std::string> rule = {"--rule", "a^1^0^m"};
  // Puts the one rule ahead of the extra options, so every run has a script to place.
  auto with = [&](std::vector<std::string> extra) {
    extra.insert(extra.begin(), rule.begin(), rule.end());
    return BuildArgs(page, extra);
  };
  // The refusal is two lines: the path-prefixed kMissingHeadMessage line, then the hint naming
  // --script-before-form. The exit status is 1 and nothing goes to standard output.
  const std::string refusal = "skelvane-cli: " + page + ": " + std::string(kMissingHeadMessage) +
                              "\nskelvane-cli: " + kScriptBeforeFormHint + "\n";

  const CliRun refused = Cli(with({}));
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, refusal);

  const CliRun built = Cli(with({"--script-before-form"}));
  ASSERT_EQ(built.code, 0) << built.err;
  // Everything before the form stays byte for byte. Two CRLF line ends then open the block, which
  // begins with the template's text, and the block's end text is followed at once by the rewritten
  // form tag.
  EXPECT_TRUE(built.out.starts_with("<?php $title = 'Order'; ?>\n<p>Order</p>\n\r\n\r\n"
                                    "<!-- SKELVANE-BEGIN -->TEMPLATE"))
      << built.out;
  EXPECT_NE(built.out.find(std::string(kBlockEndText) + "<form name=f "), std::string::npos);
  // Without rules there is no script to place.
  EXPECT_EQ(Cli(BuildArgs(page, {"--no-rules", "--script-before-form"})).out,
            Cli(BuildArgs(page, {"--no-rules"})).out);

  // The diff shows the block going in; patch makes the page of it.
  const CliRun diff = Cli(with({"--script-before-form", "--diff"}));
  ASSERT_EQ(diff.code, 0) << diff.err;
  // The added block line carries its CRLF, which is why patch below runs with --binary. --fuzz=0
  // makes every hunk match its context exactly.
  EXPECT_NE(diff.out.find("\n+<!-- SKELVANE-BEGIN -->TEMPLATE\r\n"), std::string::npos) << diff.out;
  TempDir work;
  const std::string copy = work.Write("copy.php", include);
  work.Write("page.diff", diff.out);
  const CliRun patched =
      Shell(work, "patch --binary --batch --fuzz=0 " + copy + " <" + work.Path("page.diff"));
  EXPECT_EQ(patched.code, 0) << patched.out << patched.err;
  // EXPECT_TRUE on == prints only the expression on failure, not both whole pages.
  EXPECT_TRUE(TempDir::Read(copy) == built.out);

  // In place, twice: one block; then without the option, refused again and
  // the page left as it is.
  for (int run = 0; run < 2; ++run) {
    const CliRun again = Cli(with({"--script-before-form", "--in-place"}));
    ASSERT_EQ(again.code, 0) << again.err;
  }
  const std::string twice = TempDir::Read(page);
  EXPECT_EQ(Count(twice, "<!-- SKELVANE-BEGIN"), 1u);
  EXPECT_EQ(Count(twice, "<!-- SKELVANE-END"), 1u);
  EXPECT_EQ(Count(twice, "process.cgi"), 1u);
  EXPECT_NE(twice.find(std::string(kBlockEndText) + "<form name=f "), std::string::npos);
  // The block now in the page does not count as a head. Without the option the page is refused as
  // before, and --in-place adds the batch count line.
  const CliRun without = Cli(with({"--in-place"}));
  EXPECT_EQ(without.code, 1);
  EXPECT_EQ(without.err, refusal + "skelvane-cli: 1 of 1 page not updated\n");
  EXPECT_EQ(TempDir::Read(page), twice);

  // A page with a head takes no notice of the option.
  EXPECT_EQ(Build({"--script-before-form"}).out, Build({}).out);
}

TEST_F(CliBuildTest, EmbeddedTakesTheAccountAsItStands) {
  // With --embedded an empty account is used as is: neither the processor action nor the hidden
  // skelvane field is written.
  CliRun empty = Build({"--embedded", "--account", ""});
  ASSERT_EQ(empty.code, 0) << empty.err;
  EXPECT_EQ(empty.out.find("process.cgi"), std::string::npos);
  EXPECT_EQ(empty.out.find("name=\"skelvane\""), std::string::npos);
  // A different account is kept exactly as given and appears in the hidden field's value.
  CliRun low = Build({"--embedded", "--account", "12863"});
  ASSERT_EQ(low.code, 0);
  EXPECT_NE(low.out.find("value=\"12863-3\""), std::string::npos);
}

TEST_F(CliBuildTest, OutputFileIsReplacedWholeOrNotAtAll) {
  // OUT already holds text. A successful build replaces all of it and prints nothing to standard
  // output.
  std::string out = dir_.Write("out.htm", "previous result");
  CliRun ok = Build({"-o", out});
  ASSERT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "");
  EXPECT_EQ(TempDir::Read(out), Build({}).out);

  dir_.Write("out.htm", "previous result");
  // A page that is only an open form tag has no head, so the build fails with exit 1 and OUT keeps
  // its previous text.
  std::string headless = dir_.Write("headless.htm", "<form>");
  CliRun failed = Cli({"build", headless, "--account", "12864", "--form-number", "1", "--template",
                    template_, "--rule", "a^1^0^m", "-o", out});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(TempDir::Read(out), "previous result");

  // A path under a folder that does not exist cannot be created. The message joins the path and
  // the system's reason.
  CliRun unwritable = Build({"-o", dir_.Path("no/such/dir.htm")});
  EXPECT_EQ(unwritable.code, 1);
  EXPECT_EQ(unwritable.err, "skelvane-cli: Cannot create file " + dir_.Path("no/such/dir.htm") +
                                ": No such file or directory\n");
}

TEST_F(CliBuildTest, TemplateFromTheProgramFolder) {
  TempDir profile;
  TempDir program;
  // The profile's main dir points at a folder holding skmodel.txt. No --template is given, so the
  // build must find the template there.
  program.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->FROM-PROGRAM-FOLDER");
  profile.Write("skelvane.ini", "[Settings]\r\nmain dir=" + program.Path("") + "\r\n");
  // Redirects the program's profile lookup to the temporary folder for the rest of the test.
  ScopedProfileDir use(profile.Path(""));
  CliRun r = Cli({"build", page_, "--account", "12864", "--form-number", "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("FROM-PROGRAM-FOLDER"), std::string::npos);
}

// "--template -" reads the template from standard input, once for all
// the pages of a batch.
TEST_F(CliBuildTest, TemplateFromStandardInput) {
  const std::string tmpl = "<!-- SKELVANE-BEGIN -->FROM-STANDARD-INPUT\r\n";
  // The reference output: the same template, read from a file.
  const std::string from_file = Cli(BuildArgs(page_, {"--template", dir_.Write("t.txt", tmpl)})).out;
  ASSERT_NE(from_file.find("FROM-STANDARD-INPUT"), std::string::npos);
  // ContextWith supplies tmpl as standard input, and the result must match the file-based build
  // byte for byte.
  const CliRun in = Cli(BuildArgs(page_, {"--template", "-"}), ContextWith(tmpl));
  ASSERT_EQ(in.code, 0) << in.err;
  EXPECT_EQ(in.out, from_file);

  TempDir batch;
  const std::vector<std::string> pages = {batch.Write("a.htm", kTwoForms),
                                          batch.Write("b.htm", kTwoForms)};
  // A real pipe feeds the template once to a two-page batch. Both pages must come out as the
  // single build did, so the template read at the start serves every page.
  const CliRun r = Shell(batch, "printf '%s' " + ShellQuoted(tmpl) + " | " + SKELVANE_CLI +
                                    " build --in-place --account 12864 --form-number 3"
                                    " --template - " + ShellQuoted(pages[0]) + " " +
                                    ShellQuoted(pages[1]));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    EXPECT_EQ(TempDir::Read(page), from_file);
  }

  CliContext broken;
  // A reader that fails with EIO. The build stops with exit 1 and the system's text for that
  // error.
  broken.read_input = [](std::string*) { return EIO; };
  const CliRun failed = Cli(BuildArgs(page_, {"--template", "-"}), broken);
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.err, "skelvane-cli: Cannot read standard input: Input/output error\n");
}

// The profile's program folder first, then the folder of the program
// itself; a message that says where it looked when neither holds one.
TEST_F(CliBuildTest, TemplateBesideTheProgram) {
  // named and program each hold a template with its own marker text, so the output shows which one
  // was used. empty holds none.
  TempDir profile, named, program, empty;
  named.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->FROM-MAIN-DIR");
  program.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->BESIDE-THE-PROGRAM");
  const std::string ini = profile.Path("skelvane.ini");
  // Two program paths: one beside a template, one in the folder without a template.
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
  // Drops the last character of the folder path, so the profile folder is named without its
  // trailing separator.
  ScopedProfileDir use(profile_folder.substr(0, profile_folder.size() - 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no skelvane.ini, and a case with a profile writes its own.
    std::filesystem::remove(ini);
    if (!c.profile.empty()) profile.Write("skelvane.ini", c.profile);
    // ContextWith passes empty standard input and the case's program path. An empty path is the
    // case whose message reports /proc/self/exe as unreadable.
    const CliRun r = Cli({"build", page_, "--account", "12864", "--form-number", "1"},
                         ContextWith("", c.program_path));
    // A case with no template expects exit 1 and the full list of places looked at, each with the
    // reason it gave no template.
    if (c.found.empty()) {
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.err, "skelvane-cli: " + c.err + "\n");
      continue;
    }
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(c.found), std::string::npos);
  }
}

TEST_F(CliBuildTest, InPlaceBatch) {
  // A page with CRLF line ends in the batch; its in-place result must equal its standalone build.
  const std::string crlf = "<html><head></head>\r\n<body><form name=c><input name=x></form>\r\n";
  struct Page {
    std::string name;
    std::string bytes;  // "": no such file
    std::string fails;  // what is said about it
  } pages[] = {
      {"a.htm", kTwoForms, ""},
      {"b.htm", "<p>no form</p>", std::string(kNoFormMessage)},
      {"c.htm", crlf, ""},
      {"gone.htm", "", "Cannot open file %: No such file or directory"},
      {"d.htm", "<form><input name=a></form>",
       std::string(kMissingHeadMessage) + "\nskelvane-cli: " + kScriptBeforeFormHint},
  };
  // Runs all four combinations: with or without failing pages, and with or without --diff.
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
        // In the all-good runs, the failing pages are left out of the batch altogether.
        if (all_good && !p.fails.empty()) continue;
        const std::string path = batch.Path(p.name);
        // gone.htm has no bytes, so it is never created and the build cannot open it.
        if (!p.bytes.empty()) batch.Write(p.name, p.bytes);
        args.push_back(path);
        if (!p.fails.empty()) {
          std::string says = p.fails;
          // A "%" in the message stands for the path. Other messages get the path as a prefix, as
          // "PATH: reason".
          if (const size_t at = says.find('%'); at != std::string::npos) {
            says.replace(at, 1, path);
          } else {
            says = path + ": " + says;
          }
          expected_err += "skelvane-cli: " + says + "\n";
          // A failing page must keep its bytes; for gone.htm, "" means it must still not exist.
          updated.emplace_back(path, p.bytes);
          continue;
        }
        // Each good page is also built alone to standard output, and the batch must write exactly
        // those bytes into the page.
        const CliRun alone = Cli({"build", path, "--account", "12864", "--form-number", "2",
                                  "--template", template_, "--rule", "x^1^0^m"});
        ASSERT_EQ(alone.code, 0) << alone.err;
        updated.emplace_back(path, alone.out);
        if (diff) {
          // With --diff, the batch's standard output must be each good page's own diff, one after
          // another in argument order.
          expected_out += Cli({"build", path, "--account", "12864", "--form-number", "2",
                               "--template", template_, "--rule", "x^1^0^m", "--diff"})
                              .out;
        }
      }
      // Only in the failing runs: b, gone and d make three of the five pages not updated, and the
      // count ends standard error.
      if (!all_good) expected_err += "skelvane-cli: 3 of 5 pages not updated\n";
      const CliRun r = Cli(args);
      EXPECT_EQ(r.code, all_good ? 0 : 1);
      EXPECT_EQ(r.err, expected_err);
      EXPECT_EQ(r.out, expected_out);
      for (const auto& [path, bytes] : updated) {
        SCOPED_TRACE(path);
        EXPECT_EQ(std::filesystem::exists(path) ? TempDir::Read(path) : "", bytes);
      }
      std::set<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(batch.Path(""))) {
        names.insert(entry.path().filename().string());
      }
      // All good leaves two names in the folder; failing runs leave four, since gone.htm never
      // exists. Any extra name is a temporary file left behind by the writes.
      EXPECT_EQ(names.size(), all_good ? 2u : 4u) << "a temporary file left behind";
    }
  }
}

// Each failed page is told before the next page is read, and the batch
// ends with how many failed.
TEST_F(CliBuildTest, InPlaceTellsEachFailureAsItHappens) {
  TempDir batch;
  struct Page {
    std::string name;
    std::string bytes;  // "": no such file
    bool fails;
  } pages[] = {
      {"bad.htm", "<p>no form</p>", true},
      {"a.htm", kTwoForms, false},
      {"gone.htm", "", true},
      {"b.htm", kTwoForms, false},
      {"c.htm", kTwoForms, false},
  };
  // The element at index 1 is the empty page argument given to BuildArgs. It is removed, and the
  // real pages are appended after the options.
  std::vector<std::string> args = BuildArgs("", {"--in-place"});
  args.erase(args.begin() + 1);
  for (const Page& p : pages) {
    if (!p.bytes.empty()) batch.Write(p.name, p.bytes);
    args.push_back(batch.Path(p.name));
  }
  // At each message, which pages have been updated by then.
  std::vector<std::string> told;
  CliContext context = ContextWith("");
  // Takes each message in place of standard error. It records with the message which good pages
  // already differ from their original bytes at that moment.
  context.tell = [&](const std::string& text) {
    std::string updated;
    for (const Page& p : pages) {
      if (!p.fails && TempDir::Read(batch.Path(p.name)) != p.bytes) updated += " " + p.name;
    }
    told.push_back(text + "updated:" + updated);
  };
  const CliRun r = Cli(args, context);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "");
  // bad.htm is told before a.htm is touched, gone.htm's failure after a.htm only, and the count
  // after all three good pages.
  const std::vector<std::string> expected = {
      "skelvane-cli: " + batch.Path("bad.htm") + ": " + std::string(kNoFormMessage) +
          "\nupdated:",
      "skelvane-cli: Cannot open file " + batch.Path("gone.htm") +
          ": No such file or directory\nupdated: a.htm",
      "skelvane-cli: 2 of 5 pages not updated\nupdated: a.htm b.htm c.htm",
  };
  EXPECT_EQ(told, expected);

  // The program tells them on standard error at once: ahead of the diffs,
  // which come at the end.
  batch.Write("a.htm", kTwoForms);
  std::string command = SKELVANE_CLI;
  // Only bad.htm and a.htm stay in the command, hence "1 of 2 pages".
  for (const std::string& arg : args) {
    if (arg == batch.Path("gone.htm") || arg == batch.Path("b.htm") || arg == batch.Path("c.htm")) {
      continue;
    }
    command += " " + ShellQuoted(arg);
  }
  // Standard error joins the same stream. The failure and the count must come before the first
  // diff header, since the diffs are printed only at the end.
  const CliRun both = Shell(batch, command + " --diff 2>&1");
  EXPECT_EQ(both.code, 1);
  EXPECT_TRUE(both.out.starts_with("skelvane-cli: " + batch.Path("bad.htm") + ": " +
                                   std::string(kNoFormMessage) +
                                   "\nskelvane-cli: 1 of 2 pages not updated\n--- " +
                                   batch.Path("a.htm") + "\n"))
      << both.out;
}

// As sed -i, --in-place refuses what is not a regular file before reading
// it: a FIFO without a writer would wait forever, a device never end.
// Without --in-place a FIFO is read as any page.
TEST_F(CliBuildTest, InPlaceRefusesWhatIsNotARegularFileUnread) {
  TempDir batch;
  const std::string fifo = batch.Path("fifo.htm");
  // A FIFO with no writer, which a read would wait on.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // The link resolves to the FIFO and must be refused the same way.
  std::filesystem::create_symlink(fifo, batch.Path("to-fifo.htm"));
  const std::string good = batch.Write("good.htm", kTwoForms);
  // The good page's standalone build, which the page must still get after the refused one.
  const std::string built = Cli(BuildArgs(good)).out;
  struct Case {
    std::string name;
    std::string path;
  } cases[] = {
      {"FIFO", fifo},
      {"link to a FIFO", batch.Path("to-fifo.htm")},
      {"device", "/dev/null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    batch.Write("good.htm", kTwoForms);
    // timeout bounds the run should it wait on the FIFO, and standard input comes from /dev/null.
    const CliRun r = Shell(batch, "timeout 20 " + std::string(SKELVANE_CLI) +
                                      " build --in-place --account 12864 --form-number 3"
                                      " --template " + ShellQuoted(template_) + " " +
                                      ShellQuoted(c.path) + " " + ShellQuoted(good) + " </dev/null");
    EXPECT_EQ(r.code, 1);
    // The refusal reports kNotRegularFile for the named path, then counts one of two pages not
    // updated. The good page is still built.
    EXPECT_EQ(r.err, "skelvane-cli: Cannot create file " + c.path + ": " + kNotRegularFile +
                         "\nskelvane-cli: 1 of 2 pages not updated\n");
    EXPECT_EQ(TempDir::Read(good), built);
  }
  // The FIFO itself was not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  // A background printf writes into the FIFO. The fields command, run without --in-place, reads
  // the form and lists its one field, x.
  const CliRun read = Shell(batch, "(printf '%s' '<form><input name=x></form>' >" +
                                       ShellQuoted(fifo) + " &) && timeout 20 " + SKELVANE_CLI +
                                       " fields " + ShellQuoted(fifo));
  EXPECT_EQ(read.code, 0) << read.err;
  EXPECT_EQ(read.out, "x\n");
}

// A page or OUT the user may not write is refused with the system's
// reason, as a shell redirect refuses it, and stays as it was, although a
// rename could replace it. Root, who may write anything, runs the program
// as nobody.
TEST_F(CliBuildTest, TargetsTheUserMayNotWriteAreRefused) {
  TempDir work;
  // A copy of the fixture template placed inside work, which is then handed to the test user.
  const std::string tmpl = work.Write("skmodel.txt", TempDir::Read(template_));
  const std::string page = work.Write("page.htm", kTwoForms);
  const std::string old = "previous result";
  std::filesystem::create_directories(work.Path("closed"));
  for (const char* name : {"read-only.htm", "closed/out.htm", "out.htm", "in-place.htm",
                           "read-only page.htm"}) {
    // The pages to build (names ending in page.htm, and in-place.htm) get kTwoForms. Every OUT
    // starts as the old text.
    work.Write(name, std::string(name).ends_with("page.htm") || std::string(name) == "in-place.htm"
                         ? kTwoForms
                         : old);
  }
  // A relative link, beside its target, to the read-only file.
  std::filesystem::create_symlink("read-only.htm", work.Path("to read-only.htm"));
  // Ownership goes to the test user before the modes are set. The read-only files and the closed
  // folder are then the user's own and are still refused.
  GiveToTestUser(work);
  ASSERT_EQ(chmod(work.Path("read-only.htm").c_str(), 0444), 0);
  ASSERT_EQ(chmod(work.Path("read-only page.htm").c_str(), 0444), 0);
  ASSERT_EQ(chmod(work.Path("closed").c_str(), 0555), 0);
  const std::string build = std::string(SKELVANE_CLI) +
                            " build --account 12864 --form-number 3 --template " +
                            ShellQuoted(tmpl) + " ";
  struct Case {
    std::string name;
    std::string args;
    std::string target;
    std::string refused;  // the message; "": written
  } cases[] = {
      {"read-only OUT", ShellQuoted(page) + " -o " + ShellQuoted(work.Path("read-only.htm")),
       "read-only.htm", "Cannot create file " + work.Path("read-only.htm") + ": Permission denied\n"},
      {"link to a read-only OUT",
       ShellQuoted(page) + " -o " + ShellQuoted(work.Path("to read-only.htm")), "read-only.htm",
       "Cannot create file " + work.Path("to read-only.htm") + ": Permission denied\n"},
      {"read-only page in place", "--in-place " + ShellQuoted(work.Path("read-only page.htm")),
       "read-only page.htm",
       "Cannot create file " + work.Path("read-only page.htm") +
           ": Permission denied\nskelvane-cli: 1 of 1 page not updated\n"},
      {"OUT in a folder the user may not write",
       ShellQuoted(page) + " -o " + ShellQuoted(work.Path("closed/out.htm")), "closed/out.htm",
       "Cannot create file " + work.Path("closed/out.htm") + ": Permission denied\n"},
      {"writable OUT", ShellQuoted(page) + " -o " + ShellQuoted(work.Path("out.htm")), "out.htm",
       ""},
      {"writable page in place", "--in-place " + ShellQuoted(work.Path("in-place.htm")),
       "in-place.htm", ""},
  };
  const std::string built = Cli(BuildArgs(page)).out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = TempDir::Read(work.Path(c.target));
    // Runs the command as the test user and returns the exit code and standard error as one
    // string, so both are checked in one comparison.
    const std::string said = AsTestUser([&] {
      const CliRun r = Shell(work, build + c.args);
      return std::to_string(r.code) + " " + r.err;
    });
    // A written target must hold the same bytes as the standalone build.
    if (c.refused.empty()) {
      EXPECT_EQ(said, "0 ");
      EXPECT_EQ(TempDir::Read(work.Path(c.target)), built);
      continue;
    }
    EXPECT_EQ(said, "1 skelvane-cli: " + c.refused);
    // A refused target keeps its earlier bytes.
    EXPECT_EQ(TempDir::Read(work.Path(c.target)), before);
  }
  // The link was not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(work.Path("to read-only.htm")));
  // Gives the closed folder its write permission back, so the files in it can be removed again.
  ASSERT_EQ(chmod(work.Path("closed").c_str(), 0755), 0);
}

// A file with other hard links is replaced as always, but the user is told
// that the other names keep the old page; the exit status stays.
TEST_F(CliBuildTest, HardLinkedTargetsAreWrittenWithAWarning) {
  // Every target, whether OUT or a page in place, must end up holding this build.
  const std::string built = Build({}).out;
  struct Case {
    std::string name;
    int links;
    bool in_place;
    std::string warning;  // after "skelvane-cli: warning: PATH had N hard links; "
  } cases[] = {
      {"OUT, one link", 1, false, ""},
      {"OUT, two links", 2, false, "the other link keeps the old page"},
      {"OUT, three links", 3, false, "the other 2 keep the old page"},
      {"page in place, two links", 2, true, "the other link keeps the old page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir work;
    const std::string target = work.Write("target.htm", c.in_place ? kTwoForms : "old");
    // link() adds links-1 further names for the target, so it has c.links names in all.
    for (int i = 1; i < c.links; ++i) {
      ASSERT_EQ(link(target.c_str(), work.Path("name" + std::to_string(i) + ".htm").c_str()), 0);
    }
    const CliRun r = c.in_place ? Cli(BuildArgs(target, {"--in-place"}))
                                : Cli(BuildArgs(page_, {"-o", target}));
    EXPECT_EQ(r.code, 0);
    // The warning names the path and the link count. With two links it says "the other link"; with
    // three it says "the other 2".
    EXPECT_EQ(r.err, c.warning.empty() ? ""
                                       : "skelvane-cli: warning: " + target + " had " +
                                             std::to_string(c.links) + " hard links; " +
                                             c.warning + "\n");
    EXPECT_EQ(TempDir::Read(target), built);
    // The other names still hold the old bytes: the target was replaced by a new file, not written
    // through.
    for (int i = 1; i < c.links; ++i) {
      EXPECT_EQ(TempDir::Read(work.Path("name" + std::to_string(i) + ".htm")),
                c.in_place ? kTwoForms : "old");
    }
  }
}

// The diff: "--- PAGE", "+++ " and where the page went, hunks as diff -u
// makes them, and patch turns a copy of PAGE into the updated page.
TEST_F(CliBuildTest, DiffPatchesBackToTheUpdatedPage) {
  std::string long_head = "<html><head><title>t</title></head>\n<body>\n";
  // Twelve unchanged lines between head and form, more than the three lines of context that diff
  // -u keeps on each side.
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
      {"CRLF, no last line end", kTwoForms, {}},
      {"LF, no last line end", long_head + "<form name=a\n action=x.cgi><input name=e></form>",
       {"--rule", "e^1^0^m"}},
      {"one line", "<html><head></head><body><form><input name=a></form></body></html>",
       {"--no-rules"}},
      {"no head", "<body>\n<!--webbot bot=\"x\" -->\n<form name=a><input name=e></form>\n",
       {"--rule", "e^0^1^9^0^m"}},
      {"earlier run", "", {"--rule", "e^3^1^9^1^m"}, false},
      {"CR line ends", "<html><head></head>\r<body><form><input name=e></form>\r</body>", {}},
      {"include file", "<p>x</p>\n<form name=a><input name=e></form>\n",
       {"--rule", "e^1^0^m", "--script-before-form"}},
  };
  // A page that a build already went through.
  {
    // The earlier-run case, at index 5, is the first case's page after one build, so it already
    // holds a block.
    const std::string first = dir_.Write("first.htm", cases[0].page);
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
    // The same options plus --diff. Standard output is then the diff, headed by the page name on
    // both header lines.
    const CliRun diff = Cli(BuildArgs(page, [&] {
      auto o = c.options;
      o.push_back("--diff");
      return o;
    }()));
    ASSERT_EQ(diff.code, 0) << diff.err;
    ASSERT_TRUE(diff.out.starts_with("--- " + page + "\n+++ " + page + "\n@@ ")) << diff.out;
    // With -o the page goes to OUT and the diff names it.
    const CliRun to_out = Cli(BuildArgs(page, [&] {
      auto o = c.options;
      o.insert(o.end(), {"--diff", "-o", out});
      return o;
    }()));
    ASSERT_EQ(to_out.code, 0) << to_out.err;
    EXPECT_EQ(TempDir::Read(out), updated.out);
    // The hunks start after the headers, at the first "\n@@ ". With -o, only the "+++ " line may
    // differ.
    const std::string body = diff.out.substr(diff.out.find("\n@@ ") + 1);
    EXPECT_EQ(to_out.out, "--- " + page + "\n+++ " + out + "\n" + body);

    const std::string copy = work.Write("copy.htm", c.page);
    work.Write("page.diff", diff.out);
    // patch must rebuild the updated page from an untouched copy. --binary keeps the CR bytes, and
    // --fuzz=0 allows no loose context.
    const CliRun patched = Shell(work, "patch --binary --batch --fuzz=0 " + copy + " <" +
                                           work.Path("page.diff"));
    EXPECT_EQ(patched.code, 0) << patched.out << patched.err;
    // No "offset" in patch's report means every hunk applied at the line it names.
    EXPECT_EQ(patched.out.find("offset"), std::string::npos) << patched.out;
    EXPECT_TRUE(TempDir::Read(copy) == updated.out) << "patched page differs; diff:\n" << diff.out;
    pairs.push_back({c.page, updated.out});
    hunks.push_back(body);
  }
  // GnuDiffHunks gives the hunks diff makes for each page pair. Every case except the earlier run
  // must match them exactly.
  const std::vector<std::string> expected = GnuDiffHunks(gnu, pairs);
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].like_diff) {
      EXPECT_EQ(hunks[i], expected[i]);
    }
  }
}

// Pages whose names patch reads only in quotes, and pages reached through
// links: in the pages' folder "patch -R -p0" undoes an --in-place --diff
// batch and "patch -p0" does it again, and the links stay links.
TEST_F(CliBuildTest, PatchFindsEveryPageOfAnInPlaceDiff) {
  struct Page {
    std::string name;
    std::string link_to;  // "": a regular file
    std::string file;     // where the page's bytes are
  } pages[] = {
      {"with blank.htm", "", "with blank.htm"},
      {"tab\there.htm", "", "tab\there.htm"},
      {"say \"hi\".htm", "", "say \"hi\".htm"},
      {"back\\slash.htm", "", "back\\slash.htm"},
      {"line\nbreak.htm", "", "line\nbreak.htm"},
      {"plain.htm", "", "plain.htm"},
      {"linked.htm", "pages/real.htm", "pages/real.htm"},
      {"site/up.htm", "../pages/other.htm", "pages/other.htm"},
      {"link to a link.htm", "chain.htm", "pages/third.htm"},  // chain.htm links on
  };
  TempDir work;
  std::filesystem::create_directories(work.Path("pages"));
  std::filesystem::create_directories(work.Path("site"));
  // chain.htm links on to pages/third.htm, so "link to a link.htm" reaches its file through two
  // links.
  std::filesystem::create_symlink("pages/third.htm", work.Path("chain.htm"));
  // Every page starts with the same bytes, so one standalone build serves as the expected result
  // for all of them.
  const std::string page =
      "<html><head></head><body>\n<form name=a action=x.cgi>\n<input name=e>\n</form>\n"
      "</body></html>\n";
  std::string names;
  for (const Page& p : pages) {
    if (p.link_to.empty()) {
      work.Write(p.name, page);
    } else {
      work.Write(p.file, page);
      std::filesystem::create_symlink(p.link_to, work.Path(p.name));
    }
    // ShellQuoted keeps the blanks, tabs, quotes, backslashes and line breaks in the names intact
    // on the command line.
    names += " " + ShellQuoted(p.name);
  }
  const std::string built = Cli(BuildArgs(dir_.Write("alone.htm", page), {"--rule", "e^1^0^m"})).out;
  ASSERT_NE(built.find("process.cgi"), std::string::npos);
  // Every run happens in work, so the names in the diff are relative and patch -p0 finds them
  // there.
  const std::string in_work = "cd " + ShellQuoted(work.Path("")) + " && ";
  // The "--" ends the options, so each name after it is taken as a page. The diff goes to
  // site.diff.
  const CliRun batch =
      Shell(work, in_work + SKELVANE_CLI + " build --in-place --diff --account 12864 "
                  "--form-number 3 --template " + ShellQuoted(template_) +
                  " --rule 'e^1^0^m' --" + names + " >site.diff");
  ASSERT_EQ(batch.code, 0) << batch.err;
  struct Step {
    const char* name;
    const char* patch;
    std::string bytes;
  } steps[] = {
      {"built", nullptr, built},
      {"undone", "patch -R -p0", page},
      {"done again", "patch -p0", built},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // The first step checks the batch's own result. The next two undo it with -R and then apply it
    // again.
    if (step.patch) {
      const CliRun patched = Shell(work, in_work + step.patch +
                                             " --binary --batch --fuzz=0 --no-backup-if-mismatch"
                                             " <site.diff");
      EXPECT_EQ(patched.code, 0) << patched.out << patched.err;
    }
    for (const Page& p : pages) {
      SCOPED_TRACE(p.name);
      // Bytes are read at the file each page name leads to. Each link must still be a link, and
      // each regular file must not be one.
      EXPECT_TRUE(TempDir::Read(work.Path(p.file)) == step.bytes);
      EXPECT_EQ(std::filesystem::is_symlink(work.Path(p.name)), !p.link_to.empty());
    }
  }
}

}  // namespace
}  // namespace skelvane
