#include "job/build_job.h"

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

TEST(EditedResult, LinesGetThePagesOwnEnds) {
  struct Case {
    const char* name;
    std::string built;
    std::string edited;
    std::string saved;
  } cases[] = {
      {"CRLF page", "a\r\nb\r\n", "a\nB\n", "a\r\nB\r\n"},
      {"LF page", "a\nb\n", "a\nB\n", "a\nB\n"},
      {"one CRLF is enough", "a\nb\r\nc", "x\ny", "x\r\ny"},
      {"lone CR is not CRLF", "a\rb", "x\ny", "x\ny"},
      {"no final line end", "a\r\nb", "a\nb", "a\r\nb"},
      {"empty edit", "a\r\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditedResult(c.built, c.edited), c.saved);
  }
}

}  // namespace
}  // namespace skelvane
