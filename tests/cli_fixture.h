// The page and the template that skelvane-cli's tests start from, in a
// folder of each test's own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli_run.h"
#include "temp_dir.h"

namespace skelvane {

// Form 1 ("a") holds email and zip, each with a stored rule; form 2 ("b")
// holds note. CRLF line ends, none after the last line.
inline const std::string kTwoForms =
    "<html><head></head><body>\r\n"
    "<script>/*\r\n//SKDATA:email^1^0^Bad address:;zip^2^5^9^-^0^Bad zip:;\r\n*/</script>\r\n"
    "<form name=\"a\" action=\"a.cgi\"><input name=email><input name=zip></form>\r\n"
    "<form name=\"b\"><textarea name=note></textarea></form>\r\n</body></html>";

class CliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = dir_.Write("page.htm", kTwoForms);
    template_ = dir_.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->TEMPLATE");
  }

  // A build of `page` that needs nothing else: account 12864, form number
  // 3, the test's template; `extra` after these.
  std::vector<std::string> BuildArgs(const std::string& page,
                                     std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"build", page, "--account", "12864", "--form-number", "3",
                                     "--template", template_};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  CliRun Build(std::vector<std::string> extra) const {
    return Cli(BuildArgs(page_, std::move(extra)));
  }

  TempDir dir_;
  std::string page_;
  std::string template_;
};

}  // namespace skelvane
