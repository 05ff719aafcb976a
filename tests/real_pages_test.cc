// Every real page of the collection loads, lists and builds, and a build
// changes nothing but the form tag, the account field and the webbot
// comments.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "change_check.h"
#include "diff_tools.h"
#include "job/page_loader.h"
#include "output/form_tag_rewrite.h"
#include "output/page_builder.h"
#include "page/bytes.h"
#include "page/form_numbering.h"
#include "temp_dir.h"
#include "test_text.h"

namespace skelvane {
namespace {

// Collects every entry of the pages directory under SKELVANE_REAL_PAGES. A missing directory gives
// an empty list, which the size assertions in both tests then fail on.
std::vector<std::filesystem::path> RealPages() {
  std::vector<std::filesystem::path> pages;
  std::filesystem::path dir = std::filesystem::path(SKELVANE_REAL_PAGES) / "pages";
  if (!std::filesystem::is_directory(dir)) return pages;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) pages.push_back(entry.path());
  // directory_iterator yields entries in no set order, so sorting fixes the order of the traces
  // and of the recorded builds from run to run.
  std::sort(pages.begin(), pages.end());
  return pages;
}

TEST(RealPages, LoadListAndBuildEveryPage) {
  const std::vector<std::filesystem::path> pages = RealPages();
  // Fewer than 72 pages means the collection is not where the build points, and the test stops
  // here.
  ASSERT_GE(pages.size(), 72u) << "real pages missing under " << SKELVANE_REAL_PAGES;
  const std::string script_template = TempDir::Read(SKELVANE_TEMPLATE);
  ASSERT_FALSE(script_template.empty());
  size_t with_forms = 0;

  for (const auto& path : pages) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = TempDir::Read(path.string());
    const std::string_view page = bytes;
    const std::vector<FormTag> forms = NumberForms(page);
    // The callback receives a list of tags and an int. It checks that the list never holds more
    // than three tags and answers 1 to every call.
    LoadedPage loaded = LoadPage(bytes, 1, [](const std::vector<std::string_view>& tags, int) {
      EXPECT_LE(tags.size(), 3u);
      return 1;
    });
    // The loader must see exactly the forms that NumberForms finds in the raw bytes; pages without
    // forms skip every build.
    ASSERT_EQ(loaded.forms.size(), forms.size());
    if (forms.empty()) continue;
    ++with_forms;

    // k is 1-based, so form k is forms[k - 1]. At most the first three forms are built: a page
    // with 5 forms builds 1, 2 and 3, and a page with 2 forms builds 1 and 2.
    for (int k = 1; k <= std::min<int>(3, static_cast<int>(forms.size())); ++k) {
      SCOPED_TRACE("form " + std::to_string(k));
      const FormTag form = forms[k - 1];
      // rest is everything after the tag's closing '>'. It must hold no field named skelvane yet,
      // so the search for the hidden field below cannot hit one that was already there.
      const std::string rest(page.substr(form.gt + 1));
      ASSERT_EQ(rest.find("name=\"skelvane\""), std::string::npos);

      BuildRequest request;
      request.page = bytes;
      request.script_template = script_template;
      request.choices.selected_form = k;
      request.choices.account_text = "12864";
      request.choices.form_number = 1;
      BuildResult result = BuildUpdatedPage(request);
      ASSERT_TRUE(result.ok) << result.error;
      const std::string& out = result.page;

      // Everything before the form's '<', with the reference webbot removal applied, must open the
      // output byte for byte.
      const std::string prefix = ReferenceWebbotRemoval(std::string(page.substr(0, form.lt)));
      ASSERT_EQ(out.compare(0, prefix.size(), prefix), 0) << "bytes in front of the form changed";
      // The first hidden account field after that prefix ends the rewritten tag, so the tag is the
      // span between the two.
      const std::string hidden = HiddenAccountField(12864, 1);
      const size_t hidden_at = out.find(hidden, prefix.size());
      ASSERT_NE(hidden_at, std::string::npos);
      const std::string_view tag = std::string_view(out).substr(prefix.size(), hidden_at - prefix.size());
      // The tag keeps its first five bytes as in the original page, ends in '>', and holds the
      // processor action exactly once, as does the whole page.
      EXPECT_TRUE(tag.starts_with(page.substr(form.lt, 5)));
      EXPECT_TRUE(tag.ends_with(">"));
      EXPECT_EQ(Count(tag, kProcessorActionText), 1u);
      EXPECT_EQ(Count(out, kProcessorActionText), 1u);
      // After the hidden field, the output equals the original tail with only the webbot removal
      // applied.
      EXPECT_EQ(out.substr(hidden_at + hidden.size()), ReferenceWebbotRemoval(rest))
          << "bytes behind the form changed";
    }

    // With a rule the block lands once in the head, and a second build over
    // the result replaces rather than repeats.
    BuildRequest request;
    request.page = bytes;
    request.script_template = script_template;
    request.choices.account_text = "23456";
    request.choices.form_number = 2;
    // The rule uses the first field the loader found, or "x" when none was found, with code 0
    // (filled-in) and MIN 1.
    request.choices.rules = {(loaded.fields.empty() ? std::string("x") : loaded.fields[0]) +
                     "^0^1^0^0^Please fill this in."};
    BuildResult first = BuildUpdatedPage(request);
    // A page without a head cannot take the block, and that is the only failure accepted.
    if (!first.ok) {
      EXPECT_EQ(first.error, kMissingHeadMessage);
      continue;
    }
    EXPECT_EQ(Count(first.page, "<!-- SKELVANE-BEGIN"), 1u);
    // Building over the first result must replace the block, action, submit hook and hidden value
    // "23456-2", not add a second copy.
    request.page = first.page;
    BuildResult second = BuildUpdatedPage(request);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(Count(second.page, "<!-- SKELVANE-BEGIN"), 1u);
    EXPECT_EQ(Count(second.page, kProcessorActionText), 1u);
    EXPECT_EQ(Count(second.page, kSubmitHookText), 1u);
    EXPECT_EQ(Count(second.page, "value=\"23456-2\""), 1u);
  }
  // At least 60 of the pages must hold a form.
  EXPECT_GE(with_forms, 60u);
}

// Every page built with a rule (without one when the page has no head),
// then built again over the result: the changes replay exactly, and the
// diff made from them is diff's own and patches the page into the result.
TEST(RealPages, ChangesAndTheirDiffOfEveryBuild) {
  const std::vector<std::filesystem::path> pages = RealPages();
  ASSERT_GE(pages.size(), 72u) << "real pages missing under " << SKELVANE_REAL_PAGES;
  const std::string script_template = TempDir::Read(SKELVANE_TEMPLATE);
  std::vector<ChangedPage> changed;
  for (const auto& path : pages) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = TempDir::Read(path.string());
    LoadedPage loaded = LoadPage(bytes, 1, [](const std::vector<std::string_view>&, int) { return 1; });
    if (loaded.forms.empty()) continue;
    BuildRequest request;
    request.script_template = script_template;
    request.choices.account_text = "23456";
    request.choices.form_number = 2;
    request.choices.rules = {(loaded.fields.empty() ? std::string("x") : loaded.fields[0]) +
                     "^0^1^0^0^Please fill this in."};
    std::string page = bytes;
    for (const char* build : {"first build", "second build"}) {
      SCOPED_TRACE(build);
      request.page = page;
      BuildResult result = BuildUpdatedPage(request);
      // Without a head, the same page is built again with no rules, so it still gets a recorded
      // build.
      if (!result.ok && result.error == kMissingHeadMessage) {
        request.choices.rules.clear();
        request.page = page;
        result = BuildUpdatedPage(request);
      }
      ASSERT_TRUE(result.ok) << result.error;
      // The changes listed by the build must turn the input into the output exactly.
      ExpectExactChanges(page, result.page, result.changes);
      changed.push_back({name + ", " + build, page, result.page, result.changes});
      // The second build starts from the first build's output.
      page = result.page;
    }
  }
  // Each page with a form records two builds, so 120 records means at least 60 such pages.
  EXPECT_GE(changed.size(), 120u);
  ExpectDiffsPatchBack(changed, true);
}

}  // namespace
}  // namespace skelvane
