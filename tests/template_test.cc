// The shipped script template meets what the page builder relies on, and
// every updated page carries a script that parses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "output/page_builder.h"
#include "output/validation_block.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

TEST(ScriptTemplate, MeetsTheBuildersNeeds) {
  const std::string t = TempDir::Read(SKELVANE_TEMPLATE);
  EXPECT_EQ(t.rfind(kBlockBeginMarker, 0), 0u) << "must begin with the begin marker";
  for (const char* needed : {"<script", "<!--", "skelvane_filledin", "skelvane_email",
                             "skelvane_numseq", "skelvane_number", "function skelvane_sub()"}) {
    EXPECT_NE(t.find(needed), std::string::npos) << needed;
  }
  // Texts the builder searches pages for must not come from the template.
  for (const char* foreign : {"<!--webbot", "//SKDATA:", "<!-- SKELVANE-END", "<form", "<FORM",
                              "</script", "-->\r\n</script"}) {
    EXPECT_EQ(t.find(foreign), std::string::npos) << foreign;
  }
  EXPECT_EQ(t.find('\0'), std::string::npos);
}

TEST(ScriptTemplate, UpdatedPageScriptParses) {
  BuildRequest request;
  request.page = "<html><head></head><body><form name=\"f\"><input name=a>"
                 "<input name=\"items[]\"></form></body></html>";
  const std::string script_template = TempDir::Read(SKELVANE_TEMPLATE);
  request.script_template = script_template;
  request.choices.account_text = "12864";
  request.choices.rules = {"a^0^^x^1^Say \"hi\" \\ <b> 'q'", "items[]^2^007^-3^ ()-+\"\\^0^m",
                   "a^3^-1.5^1e9^0^n", "a^1^1^e", "x^7^ignored"};
  BuildResult result = BuildUpdatedPage(request);
  ASSERT_TRUE(result.ok) << result.error;
  const std::string open = "<script type=\"text/javascript\">";
  size_t begin = result.page.find(open);
  ASSERT_NE(begin, std::string::npos);
  begin += open.size();
  size_t end = result.page.find("</script>", begin);
  ASSERT_NE(end, std::string::npos);

  TempDir dir;
  std::string script = dir.Write("block.js", result.page.substr(begin, end - begin));
  int status = std::system(("node --check " + script + " 2>" + dir.Path("err")).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << TempDir::Read(dir.Path("err"));
}

}  // namespace
}  // namespace skelvane
