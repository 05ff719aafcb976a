/*
 * Tests UnifiedDiff and DiffFileName. Each diff case applies StageEdit ranges to a page with
 * ApplyStages and checks the recorded changes against the two texts with ExpectExactChanges. It
 * then collects original, result and changes as a ChangedPage. The whole batch goes to
 * ExpectDiffsPatchBack, with true where diff's own line pairing is expected and false for random
 * pages, where only patch's result counts. A few cases also pin the first hunk header to show a
 * counting rule, and DiffFileName is compared with the name GNU diff itself writes in its +++
 * line.
 */
#include "output/page_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "change_check.h"
#include "cli_run.h"
#include "diff_tools.h"
#include "output/page_builder.h"

namespace skelvane {
namespace {

using K = ChangeKind;

// "line 1" to "line n", each ended by `end`.
std::string Lines(int n, std::string_view end = "\n") {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + std::string(end);
  return text;
}

// Drops only the final byte, which for Lines(n) with the default end is the last "\n", giving a
// page whose last line has no line end; the text must not be empty.
std::string WithoutLastEnd(std::string text) {
  text.pop_back();
  return text;
}

// Where `what` begins in `text`.
size_t At(std::string_view text, std::string_view what) { return text.find(what); }

// Replaces `what` (the first one) by `by`.
StageEdit Replace(std::string_view text, std::string_view what, std::string by) {
  // A `what` that is not found fails the test through the EXPECT below.
  const size_t at = At(text, what);
  EXPECT_NE(at, std::string_view::npos) << what;
  // The edit covers [at, at + size) of the text the stage starts from; for Replace("a\nb\n", "b",
  // "B") it is {2, 3, "B"}, always of kind kFormTagRewritten.
  return {at, at + what.size(), std::move(by), K::kFormTagRewritten};
}

// An empty range [at, at) inserts without removing anything; the kind is always kHeadInserted.
StageEdit Insert(size_t at, std::string text) { return {at, at, std::move(text), K::kHeadInserted}; }

TEST(UnifiedDiff, WorkedExample) {
  // One stage with offsets into "a\nb\nc\n": bytes 2..3 ("b") become "B" and bytes 5..6 (the last
  // "\n") are removed, giving "a\nB\nc". The diff keeps "a" as context and replaces "b". Since "c"
  // lost its line end, it also removes "c" and adds it back followed by the no-newline marker, so
  // both sides count three lines.
  const Edited e = ApplyStages("a\nb\nc\n", {{{2, 3, "B"}, {5, 6, ""}}});
  EXPECT_EQ(UnifiedDiff("a\nb\nc\n", e.result, e.changes, "old.htm", "new.htm"),
            "--- old.htm\n+++ new.htm\n@@ -1,3 +1,3 @@\n a\n-b\n-c\n+B\n+c\n"
            "\\ No newline at end of file\n");
}

TEST(UnifiedDiff, AgreesWithDiffAndPatch) {
  const std::string ten = Lines(10);
  const std::string ten_crlf = Lines(10, "\r\n");
  const std::string open_ten = WithoutLastEnd(ten);
  const std::string twenty = Lines(20);
  struct Case {
    const char* name;
    std::string original;
    std::vector<StageEdit> edits;
    std::string first_hunk_header;  // when it shows a counting rule
  } cases[] = {
      {"CRLF page, change inside a line", ten_crlf, {Replace(ten_crlf, "e 5", "E FIVE")}},
      {"change at the first line", ten, {Replace(ten, "line 1\n", "LINE 1\n")}, "@@ -1,4 +1,4 @@"},
      {"change at the last line, which has no line end", open_ten,
       {Replace(open_ten, "line 10", "LINE 10")}},
      {"changes at the first and at the last line", open_ten,
       {Replace(open_ten, "line 1\n", "LINE 1\n"), Replace(open_ten, "line 10", "LINE 10")},
       "@@ -1,4 +1,4 @@"},
      {"context reaches the last line, which has no line end", open_ten,
       {Replace(open_ten, "line 8", "LINE 8")}},
      {"the last line end removed", Lines(5), {{Lines(5).size() - 1, Lines(5).size(), ""}}},
      {"a last line end added", WithoutLastEnd(Lines(5)), {Insert(Lines(5).size() - 1, "\n")}},
      {"changes six lines apart share a hunk", twenty,
       {Replace(twenty, "line 3\n", "3\n"), Replace(twenty, "line 10\n", "10\n")}},
      {"changes seven lines apart make two hunks", twenty,
       {Replace(twenty, "line 3\n", "3\n"), Replace(twenty, "line 11\n", "11\n")}},
      {"a page of one line", "only\n", {{0, 4, "ONLY"}}, "@@ -1 +1 @@"},
      {"an empty page gets lines", "", {Insert(0, "a\nb\n")}, "@@ -0,0 +1,2 @@"},
      {"every line removed", "a\nb\n", {{0, 4, ""}}, "@@ -1,2 +0,0 @@"},
      {"whole lines inserted at a line start", ten,
       {Insert(At(ten, "line 5"), "new 1\nnew 2\n")}, "@@ -2,6 +2,8 @@"},
      {"whole lines removed", ten, {Replace(ten, "line 4\nline 5\n", "")}, "@@ -1,8 +1,6 @@"},
      {"a blank line inserted among blank lines", "a\n\n\nb\n", {Insert(2, "\n")}},
      {"lines inserted, then the same lines removed", "a\nX\nY\nb\n",
       {Insert(2, "X\n"), {2, 6, "", K::kWebbotCommentRemoved}}, "@@ -1,4 +1,3 @@"},
      {"lines removed, then the same lines inserted", "a\nX\nb\n",
       {{2, 4, "", K::kWebbotCommentRemoved}, Insert(4, "Y\nX\n")}, "@@ -1,3 +1,4 @@"},
      {"blank line removed among blank lines", "a\n\n\n\nb\n", {{2, 3, ""}}},
      {"a removal joins three lines into one", ten, {Replace(ten, "4\nline 5\nline ", "")}},
      {"a change that leaves the text as it was", Lines(3), {Replace(Lines(3), "line 2", "line 2")}},
      {"a last line that is a lone CR", "a\r\nb\r", {{3, 4, "B"}}},
      {"two changes in one line", ten,
       {{At(ten, "line 2"), At(ten, "line 2") + 2, "L"}, {At(ten, "2\n"), At(ten, "2\n") + 1, "two"}}},
      {"a change that adds a line end inside a line", ten, {Insert(At(ten, "e 6"), "\n")}},
  };
  // Pages are gathered for a single ExpectDiffsPatchBack call after every case has been checked on
  // its own.
  std::vector<ChangedPage> pages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is one stage, so all its offsets refer to c.original and must be in order without
    // overlapping.
    Edited e = ApplyStages(c.original, {c.edits});
    ExpectExactChanges(c.original, e.result, e.changes);
    // The header is searched with a line end on each side, so it must match a whole line and not
    // the start of a longer header.
    if (!c.first_hunk_header.empty()) {
      const std::string made = UnifiedDiff(c.original, e.result, e.changes, "a", "b");
      EXPECT_NE(made.find("\n" + c.first_hunk_header + "\n"), std::string::npos) << made;
    }
    pages.push_back({c.name, c.original, std::move(e.result), std::move(e.changes)});
  }
  ExpectDiffsPatchBack(pages, true);
}

// Names as diff itself writes them in its header lines: the reference is
// GNU diff run on a file of that name.
TEST(DiffFileName, AsDiffWritesThem) {
  // Each case pairs a file name with the exact text, quotes and octal escapes included, that
  // DiffFileName must return.
  struct Case {
    const char* name;
    std::string file;
    std::string written;
  } cases[] = {
      {"plain", "page.htm", "page.htm"},
      {"in a folder", "site/page.htm", "site/page.htm"},
      {"single quote and DEL stay", "it's\x7F.htm", "it's\x7F.htm"},
      {"blank", "my page.htm", "\"my page.htm\""},
      {"blank in the folder", "my site/page.htm", "\"my site/page.htm\""},
      {"tab", "a\tb.htm", "\"a\\tb.htm\""},
      {"line break", "a\nb.htm", "\"a\\nb.htm\""},
      {"CR, BEL, BS, VT, FF", "\r\a\b\v\f.htm", "\"\\r\\a\\b\\v\\f.htm\""},
      {"double quote", "say \"hi\".htm", "\"say \\\"hi\\\".htm\""},
      {"backslash", "a\\b.htm", "\"a\\\\b.htm\""},
      {"escape and SOH", "\x1B[2J\x01.htm", "\"\\033[2J\\001.htm\""},
      {"Latin-1", "caf\xE9.htm", "\"caf\\351.htm\""},
      {"UTF-8", "caf\xC3\xA9.htm", "\"caf\\303\\251.htm\""},
  };
  TempDir dir;
  // An empty file serves as the old side of every run, so diff always finds a difference and
  // writes a header for the new file.
  dir.Write("empty", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiffFileName(c.file), c.written);
    // Names with a folder need that folder before the file can be written.
    std::filesystem::create_directories(std::filesystem::path(dir.Path(c.file)).parent_path());
    dir.Write(c.file, "x\n");
    // The name goes through ShellQuoted because cases hold blanks, quotes, control bytes and line
    // breaks that the shell would otherwise split or interpret.
    const std::string cmd = "cd " + dir.Path("") + " && diff -u empty " + ShellQuoted(c.file) +
                            " >gnu.diff";
    // GNU diff exits with 1 when the files differ; 0 or 2 would mean no header or a failed run.
    EXPECT_EQ(skelvane::Run(cmd), 1) << cmd;
    const std::string gnu = TempDir::Read(dir.Path("gnu.diff"));
    // In a unified header the name runs from "+++ " to the tab in front of the timestamp; 5 skips
    // the leading line break and "+++ ".
    const size_t begin = gnu.find("\n+++ ") + 5;
    EXPECT_EQ(gnu.substr(begin, gnu.find('\t', begin) - begin), c.written);
  }
}

// No changes give an empty string, headers included.
TEST(UnifiedDiff, NothingChanged) {
  EXPECT_EQ(UnifiedDiff("a\n", "a\n", {}, "old", "new"), "");
}

TEST(UnifiedDiff, BuiltPages) {
  // The generated page uses CRLF ends and has webbot comments on every third item and two inline
  // ones on every seventh. A comment spread over two lines appears on items 0, 40 and 80, and a
  // form at item 60. The page ends without a line end after its closing tags.
  std::string webbots = "<html><head><title>W</title></head>\r\n<body>\r\n";
  for (int i = 0; i < 120; ++i) {
    webbots += "<p>item " + std::to_string(i) + "</p>\r\n";
    if (i % 3 == 0) webbots += "<!--webbot bot=\"Include\" U-Include=\"top.htm\" -->\r\n";
    if (i % 7 == 0) webbots += "<b>" + std::to_string(i) + "</b><!--webbot x --> text<!--webbot y -->\r\n";
    if (i % 40 == 0) webbots += "<!--webbot bot=\"Multi\"\r\n  line=\"x\" -->tail\r\n";
    if (i == 60) webbots += "<form method=\"post\" action=\"x.cgi\">\r\n<input name=email>\r\n";
  }
  webbots += "</form></body></html>";
  struct Case {
    const char* name;
    std::string page;
    std::vector<std::string> rules;
  } cases[] = {
      {"many webbot comments", webbots, {"email^1^0^Bad"}},
      {"many webbot comments, no rules", webbots, {}},
      {"head inserted in front of the body, first line", "<body><form><input name=a></form>\n",
       {"a^1^0^m"}},
      {"tag on the last line without a line end", "<html><head></head>\n<body>\n<form>",
       {"a^1^0^m"}},
  };
  std::vector<ChangedPage> pages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildRequest request;
    request.page = c.page;
    // The template begins with the marker comment and uses CRLF ends like the page.
    request.script_template = "<!-- SKELVANE-BEGIN -->\r\n<script>\r\nfunction f() {\r\n";
    request.choices.account_text = "12864";
    request.choices.rules = c.rules;
    const BuildResult built = BuildUpdatedPage(request);
    // A failed build ends the whole test here, with its error message, before its page is
    // collected.
    ASSERT_TRUE(built.ok) << built.error;
    ExpectExactChanges(c.page, built.page, built.changes);
    pages.push_back({c.name, c.page, built.page, built.changes});
  }
  ExpectDiffsPatchBack(pages, true);
}

TEST(UnifiedDiff, PatchGivesTheResultOfRandomEdits) {
  // A fixed seed makes each of the 400 rounds repeat exactly, so a failing round can be found
  // again by its name.
  std::mt19937 rng(5);
  // Only four symbols, two of them line-end bytes, so short texts have many equal, empty and
  // CR-only lines.
  const std::string alphabet = "ab\n\r";
  std::vector<ChangedPage> pages;
  for (int round = 0; round < 400; ++round) {
    std::string original;
    // Originals are 0 to 39 bytes long.
    for (size_t n = rng() % 40; n > 0; --n) original += alphabet[rng() % alphabet.size()];
    // One to three stages, each working on the text the previous one left.
    std::vector<std::vector<StageEdit>> stages(1 + rng() % 3);
    size_t size = original.size();
    for (std::vector<StageEdit>& stage : stages) {
      // `at` is the end of the previous edit in this stage, so edits stay in order without
      // overlapping but may touch; `size` stays the stage's input length because offsets refer to
      // it.
      size_t at = 0;
      size_t next_size = size;
      // Each further edit comes with chance 2/3, so a stage may have none.
      while (rng() % 3 != 0) {
        StageEdit e;
        // Edits that touch each other and the text's end are the hard ones.
        switch (rng() % 4) {
          // The begin either touches the previous edit, sits at the very end of the text, or falls
          // in the first half of what remains; with at 4 and size 10, rng() % 7 / 2 is 0 to 3, so
          // begin is 4 to 7.
          case 0: e.begin = at; break;
          case 1: e.begin = size; break;
          default: e.begin = at + rng() % (size - at + 1) / 2;
        }
        // Removes 0 to 4 bytes and never goes past `size`: with begin 8 and size 10, rng() % 3 is
        // 0 to 2 and % 5 keeps it.
        e.end = e.begin + rng() % (size - e.begin + 1) % 5;
        // Inserts 0 to 3 symbols.
        for (size_t n = rng() % 4; n > 0; --n) e.text += alphabet[rng() % alphabet.size()];
        e.kind = K(rng() % 7);  // edits of one kind that meet are one change
        at = e.end;
        // next_size is the length after this stage; replacing 2 bytes with 3 in a 10-byte text
        // makes it 11, which becomes the next stage's size.
        next_size = next_size - (e.end - e.begin) + e.text.size();
        stage.push_back(e);
      }
      size = next_size;
    }
    // ApplyStages runs all stages in order, each on the previous stage's result.
    Edited e = ApplyStages(original, stages);
    pages.push_back({"round " + std::to_string(round), original, std::move(e.result),
                     std::move(e.changes)});
  }
  // Random lines repeat, so diff may pair them otherwise: patch is the judge.
  ExpectDiffsPatchBack(pages, false);
}

}  // namespace
}  // namespace skelvane
