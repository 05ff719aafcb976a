#include "job/build_job.h"

#include <random>

#include <gtest/gtest.h>

#include <string>

#include "output/edited_result.h"
#include "output/page_builder.h"
#include "page/form_numbering.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

const std::string kPage = "<html><head></head><body><form name=f><input name=a></form></body></html>";
const std::string kTemplate = "<!-- SKELVANE-BEGIN -->T";

BuildChoices Choices() {
  BuildChoices c;
  c.account_text = "12864";
  c.form_number = 2;
  c.rules = {"a^0^1^0^0^Fill it"};
  return c;
}

TEST(BuildJob, FromFilesIsTheBuilderOnTheFilesBytes) {
  TempDir dir;
  const std::string page = dir.Write("p.htm", kPage);
  const std::string script = dir.Write("skmodel.txt", kTemplate);

  BuildRequest request;
  request.page = kPage;
  request.script_template = kTemplate;
  request.choices.account_text = "12864";
  request.choices.form_number = 2;
  request.choices.rules = Choices().rules;
  const BuildResult direct = BuildUpdatedPage(request);
  ASSERT_TRUE(direct.ok);

  const BuildOutcome from_files = BuildFromFiles(script, page, Choices());
  ASSERT_EQ(from_files.kind, BuildOutcome::kBuilt) << from_files.message;
  EXPECT_EQ(from_files.page, direct.page);
  EXPECT_EQ(TempDir::Read(page), kPage);  // the picked page is only read

  const std::vector<FormTag> forms = NumberForms(kPage);
  const BuildOutcome from_page = BuildFromPage(script, kPage, &forms, Choices());
  ASSERT_EQ(from_page.kind, BuildOutcome::kBuilt);
  EXPECT_EQ(from_page.page, direct.page);
}

TEST(BuildJob, LineEndIsThePagesNotTheTemplates) {
  TempDir dir;
  const std::string script = dir.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->\r\nT\r\nU\r\n");
  const std::string page =
      dir.Write("p.htm", "<html>\n<head></head>\n<body><form name=f><input name=a></form>\r\n");
  const BuildOutcome built = BuildFromFiles(script, page, Choices());
  ASSERT_EQ(built.kind, BuildOutcome::kBuilt) << built.message;
  EXPECT_EQ(built.line_end, "\n");
}

TEST(BuildJob, OutcomesSayWhatWentWrong) {
  TempDir dir;
  const std::string page = dir.Write("p.htm", kPage);
  const std::string script = dir.Write("skmodel.txt", kTemplate);
  const std::string headless = dir.Write("h.htm", "<form><input name=a></form>");
  const std::string missing = dir.Path("missing.htm");

  struct Case {
    const char* name;
    std::string template_path;
    std::string page_path;
    BuildOutcome::Kind kind;
    std::string message;
    std::string reason;
  } cases[] = {
      {"template missing", missing, page, BuildOutcome::kFileError, "Cannot open file " + missing,
       "No such file or directory"},
      {"page missing", script, missing, BuildOutcome::kFileError, "Cannot open file " + missing,
       "No such file or directory"},
      {"page is a folder", script, dir.Path(""), BuildOutcome::kFileError,
       "Cannot open file " + dir.Path(""), "Is a directory"},
      {"no head or body", script, headless, BuildOutcome::kRefused, std::string(kMissingHeadMessage),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildOutcome outcome = BuildFromFiles(c.template_path, c.page_path, Choices());
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.page, "");
  }
}

TEST(EditedResult, UntouchedLinesKeepTheirOwnEnds) {
  struct Case {
    const char* name;
    std::string built;
    std::string edited;
    std::string typed;  // the page's own line end
    std::string saved;
  } cases[] = {
      {"one line edited on a mixed page", "a\r\nb\nc\r\n", "a\nB\nc\n", "\n", "a\r\nB\nc\r\n"},
      {"an LF page keeps LF", "a\nb\n", "a\nB\n", "\n", "a\nB\n"},
      {"a typed line takes the page's end", "a\r\nb\rc", "a\nb\nnew\nc", "\n", "a\r\nb\rnew\nc"},
      {"a split line: the typed break first", "abc\r\nd", "a\nbc\nd", "\n", "a\nbc\r\nd"},
      {"joined lines keep the later end", "a\rb\r\nc", "ab\nc", "\n", "ab\r\nc"},
      {"lone CRs stay", "a\rb\rc", "a\nX\nc", "\n", "a\rX\rc"},
      {"no final line end stays so", "a\r\nb", "a\nb", "\n", "a\r\nb"},
      {"a final line end stays", "a\nb\r\n", "a\nB\n", "\n", "a\nB\r\n"},
      {"a removed final line end", "a\r\nb\r\n", "a\nb", "\n", "a\r\nb"},
      {"lines replaced take the old ends from the end", "x\r\ny\r\n", "p\nq\nr\ns\n", "\n",
       "p\nq\nr\r\ns\r\n"},
      {"repeated lines", "x\r\nx\nx\r\n", "x\nx\nx\nx\n", "\n", "x\r\nx\nx\r\nx\n"},
      {"a CRLF page's typed line", "a\r\nb\r\n", "a\nnew\nb\n", "\r\n", "a\r\nnew\r\nb\r\n"},
      {"empty edit", "a\r\n", "", "\n", ""},
      {"empty page", "", "a\nb", "\r", "a\rb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditedResult(c.built, c.edited, c.typed), c.saved);
  }
}

// Random pages of distinct lines with random ends, edited at random: every
// line the edit did not touch keeps its end, the text is the edited text.
TEST(EditedResult, RandomEditsKeepUntouchedEnds) {
  std::mt19937 rng(17);
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    struct Line {
      std::string text;
      std::string end;  // "" for a line the edit made
    };
    std::vector<Line> lines;
    std::string built;
    const int count = 1 + static_cast<int>(rng() % 40);
    for (int i = 0; i < count; ++i) {
      lines.push_back({"L" + std::to_string(i), i + 1 < count || rng() % 2 ? ends[rng() % 3] : ""});
      built += lines.back().text + lines.back().end;
    }
    if (!lines.back().end.empty()) lines.push_back({"", ""});  // the box's last, empty line
    const int edits = round == 0 ? 0 : 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && !lines.empty(); ++e) {
      const size_t at = rng() % lines.size();
      switch (rng() % 3) {
        case 0: lines[at] = {"changed" + std::to_string(e), ""}; break;
        case 1: lines.insert(lines.begin() + at, {"new" + std::to_string(e), ""}); break;
        case 2: if (lines.size() > 1) lines.erase(lines.begin() + at); break;
      }
    }
    std::string edited;
    for (size_t i = 0; i < lines.size(); ++i) edited += lines[i].text + (i + 1 < lines.size() ? "\n" : "");
    const std::string saved = EditedResult(built, edited, "\n");
    if (edits == 0) {
      EXPECT_EQ(saved, built);
    }
    // The saved lines, in order, with their ends.
    std::vector<Line> got;
    std::string text;
    for (size_t i = 0; i < saved.size(); ++i) {
      if (saved[i] != '\r' && saved[i] != '\n') {
        text += saved[i];
        continue;
      }
      const bool crlf = saved[i] == '\r' && i + 1 < saved.size() && saved[i + 1] == '\n';
      got.push_back({text, crlf ? "\r\n" : std::string(1, saved[i])});
      text.clear();
      i += crlf;
    }
    got.push_back({text, ""});
    ASSERT_EQ(got.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(got[i].text, lines[i].text);
      if (!lines[i].end.empty() && i + 1 < lines.size()) {
        EXPECT_EQ(got[i].end, lines[i].end) << i;
      }
    }
  }
}

TEST(EditedResult, MostCommonLineEnd) {
  const struct {
    std::string page;
    std::string_view end;
  } cases[] = {
      {"", "\n"},        {"a", "\n"},           {"a\r\nb\r\nc\n", "\r\n"},
      {"a\nb\nc\r\n", "\n"}, {"a\rb\rc\n", "\r"}, {"a\r\nb\n", "\r\n"},
      {"\r\r\n\n", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(MostCommonLineEnd(c.page), c.end);
  }
}

}  // namespace
}  // namespace skelvane
