// The stand-in's request handler: its routes, and the requests it refuses
// without reading anything outside the page's folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "output/form_tag_rewrite.h"
#include "standin/folder_file.h"
#include "standin/stand_in.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";
const std::string kPage =
    "<html><head><meta charset=\"windows-1252\"><script>/*\r\n//SKDATA:email^1^0^Bad:;\r\n*/"
    "</script></head><body><form action=\"" + std::string(kProcessorAddress) +
    "\"><input name=email></form></body></html>";

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    site_ = outer_.Path("site");
    fs::create_directories(site_ + "/img/deep");
    outer_.Write("secret.txt", "SECRET");
    outer_.Write("site/img/logo.png", "PNG");
    outer_.Write("site/img/deep/a b.css", "CSS");
    outer_.Write("site/.hidden", "HIDDEN");
    outer_.Write("site/order form.htm", kPage);
    fs::create_symlink(outer_.Path("secret.txt"), site_ + "/img/out.txt");
    fs::create_symlink("..", site_ + "/img/up");
    fs::create_symlink(outer_.Path(""), site_ + "/outer");
    fs::create_symlink("logo.png", site_ + "/img/alias.png");
    ASSERT_EQ(::mkfifo((site_ + "/pipe").c_str(), 0600), 0);
  }

  StandIn Make(std::optional<std::string> page = kPage) {
    StandInSetup setup;
    setup.folder = site_;
    setup.page_name = "order form.htm";
    setup.token = kToken;
    setup.page = [this, page] {
      ++page_reads_;
      return page;
    };
    setup.on_submission = [this](const Submission& s) {
      const std::lock_guard<std::mutex> held(lock_);
      submissions_.push_back(s);
    };
    return StandIn(std::move(setup));
  }

  TempDir outer_;
  std::string site_;
  std::atomic<int> page_reads_{0};
  std::mutex lock_;
  std::vector<Submission> submissions_;
};

const std::string P = "/" + kToken + "/";

TEST_F(StandInTest, ServesThePageItsFilesAndTheSubmitAddress) {
  const StandIn stand_in = Make();
  EXPECT_EQ(stand_in.Prefix(), P);
  EXPECT_EQ(stand_in.PagePath(), P + "order%20form.htm");
  EXPECT_EQ(stand_in.SubmitPath(), P + "submit");
  EXPECT_EQ(stand_in.Address(8080), "http://127.0.0.1:8080" + P + "order%20form.htm");

  const Response page = stand_in.Handle({"GET", P + "order%20form.htm", "", ""});
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=windows-1252");
  EXPECT_NE(page.body.find("<form action=\"" + P + "submit\">"), std::string::npos);
  EXPECT_EQ(page.body.find(kProcessorAddress), std::string::npos);
  EXPECT_EQ(stand_in.Handle({"HEAD", P + "order%20form.htm?x=1", "", ""}).body, page.body);

  struct File {
    std::string target;
    std::string type;
    std::string body;
  } files[] = {
      {P + "img/logo.png", "image/png", "PNG"},
      {P + "img/deep/a%20b.css", "text/css", "CSS"},
      {P + "img/alias.png", "image/png", "PNG"},  // a link that stays inside
      {P + "img/logo.png?v=2", "image/png", "PNG"},
  };
  for (const File& f : files) {
    SCOPED_TRACE(f.target);
    const Response r = stand_in.Handle({"GET", f.target, "", ""});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, f.type);
    EXPECT_EQ(r.body, f.body);
  }
}

TEST_F(StandInTest, RefusesWhatLiesOutsideOrIsNoFile) {
  const StandIn stand_in = Make();
  struct Case {
    std::string target;
    int status;
  } cases[] = {
      {P + "../secret.txt", 404},
      {P + "%2e%2e/secret.txt", 404},
      {P + "%2E%2E%2Fsecret.txt", 404},
      {P + "img%2f..%2f..%2fsecret.txt", 404},
      {P + "img/../../secret.txt", 404},
      {P + "./img/logo.png", 404},
      {P + "img//logo.png", 404},
      {P + "/" + outer_.Path("secret.txt"), 404},
      {P + "%2F" + outer_.Path("secret.txt").substr(1), 404},
      {P + "img/out.txt", 404},       // a link leading out
      {P + "img/up/secret.txt", 404},
      {P + "outer/secret.txt", 404},
      {P + ".hidden", 404},
      {P + "img%5C..%5C..%5Csecret.txt", 404},
      {P + "img/logo.png%00.txt", 404},
      {P + "img", 404},               // folders: no listing
      {P + "img/", 404},
      {P, 404},
      {P + "pipe", 404},              // no regular file; must not block
      {P + "missing.png", 404},
      {P + "%zz", 400},
      {P + "img/%4", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Response r = stand_in.Handle({"GET", c.target, "", ""});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body.find("SECRET"), std::string::npos);
    EXPECT_EQ(r.content_type, "text/plain; charset=utf-8");
  }
}

TEST_F(StandInTest, WithoutTheExactTokenNothingIsRead) {
  const StandIn stand_in = Make();
  const std::string other(kToken.size(), '0');
  const std::vector<std::string> targets = {
      "/" + other + "/order%20form.htm", "/" + kToken + "order%20form.htm", "/" + kToken,
      std::string("/order%20form.htm"), "/" + kToken.substr(1) + "/order%20form.htm",
      "/" + kToken + "0/order%20form.htm", "/%30" + kToken.substr(1) + "/order%20form.htm",
      "/" + other + "/submit", "http://127.0.0.1" + P + "order%20form.htm", std::string("*")};
  for (const std::string& target : targets) {
    for (const char* method : {"GET", "POST"}) {
      SCOPED_TRACE(std::string(method) + " " + target);
      const Response r = stand_in.Handle({method, target, std::string(kUrlEncodedType),
                                          "skelvane=12864-1"});
      EXPECT_EQ(r.status, 404);
    }
  }
  EXPECT_EQ(page_reads_, 0);
  EXPECT_TRUE(submissions_.empty());

  StandInSetup no_token;
  no_token.page = [] { return kPage; };
  EXPECT_EQ(StandIn(no_token).Handle({"GET", "//order%20form.htm", "", ""}).status, 404);
}

TEST_F(StandInTest, SubmissionsAreRecordedAndReported) {
  const StandIn stand_in = Make();
  const Response post = stand_in.Handle({"POST", P + "submit", std::string(kUrlEncodedType),
                                         "skelvane=12864-1&email=caf%E9"});
  EXPECT_EQ(post.status, 200);
  EXPECT_EQ(post.content_type, "text/html; charset=windows-1252");
  EXPECT_NE(post.body.find("<h1>What the processor would receive</h1>"), std::string::npos);
  EXPECT_NE(post.body.find("caf\xE9"), std::string::npos);
  EXPECT_NE(post.body.find("<a href=\"" + P + "order%20form.htm\">"), std::string::npos);

  const Response get = stand_in.Handle({"GET", P + "submit?skelvane=12864-2&email=a%40b.co", "",
                                        ""});
  EXPECT_EQ(get.status, 200);

  const std::string multipart =
      "--XY\r\nContent-Disposition: form-data; name=\"skelvane\"\r\n\r\n12864-3\r\n--XY--\r\n";
  EXPECT_EQ(stand_in.Handle({"POST", P + "submit", "multipart/form-data; boundary=XY", multipart})
                .status,
            200);

  ASSERT_EQ(submissions_.size(), 3u);
  EXPECT_EQ(submissions_[0].method, "POST");
  EXPECT_EQ(submissions_[0].fields[1].value, "caf\xE9");
  // The page's rule, read from the page: "caf\xE9" is no address.
  ASSERT_EQ(submissions_[0].warnings.size(), 1u);
  EXPECT_EQ(submissions_[0].warnings[0].kind, SubmissionWarning::kValidationBypassed);
  EXPECT_EQ(submissions_[1].method, "GET");
  EXPECT_EQ(submissions_[1].form_number, "2");
  EXPECT_EQ(submissions_[2].encoding, kMultipartType);
  EXPECT_EQ(submissions_[2].form_number, "3");
}

TEST_F(StandInTest, RefusedSubmissionsAreNotRecorded) {
  const StandIn stand_in = Make();
  struct Case {
    const char* what;
    Request request;
    int status;
  } cases[] = {
      {"multipart without its closing boundary",
       {"POST", P + "submit", "multipart/form-data; boundary=XY",
        "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1"},
       400},
      {"multipart without a boundary",
       {"POST", P + "submit", "multipart/form-data", "--XY--\r\n"},
       400},
      {"a text/plain body", {"POST", P + "submit", "text/plain", "a=1\r\n"}, 415},
      {"a body over the limit",
       {"POST", P + "submit", std::string(kUrlEncodedType),
        "a=" + std::string(kMaxRequestBody, 'x')},
       413},
      {"PUT", {"PUT", P + "submit", std::string(kUrlEncodedType), "a=1"}, 405},
      {"HEAD", {"HEAD", P + "submit", "", ""}, 405},
      {"a POST to the page", {"POST", P + "order%20form.htm", std::string(kUrlEncodedType), "a=1"},
       405},
      {"a DELETE of a file", {"DELETE", P + "img/logo.png", "", ""}, 405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(stand_in.Handle(c.request).status, c.status);
  }
  EXPECT_TRUE(submissions_.empty());
  EXPECT_EQ(std::filesystem::file_size(site_ + "/img/logo.png"), 3u);
}

TEST_F(StandInTest, APageThatCannotBeReadIsAnError) {
  const StandIn stand_in = Make(std::nullopt);
  EXPECT_EQ(stand_in.Handle({"GET", P + "order%20form.htm", "", ""}).status, 500);
  // A submission is still shown, without the page's rules.
  const Response r =
      stand_in.Handle({"POST", P + "submit", std::string(kUrlEncodedType), "skelvane=12864-1"});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.content_type, "text/html; charset=UTF-8");
}

TEST(NewToken, ThirtyTwoHexDigitsEachTimeOthers) {
  const std::optional<std::string> a = NewToken();
  const std::optional<std::string> b = NewToken();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
}

TEST(ContentTypeFor, ByExtensionInAnyCase) {
  struct Case {
    const char* name;
    const char* type;
  } cases[] = {
      {"logo.PNG", "image/png"},    {"a.b/site.css", "text/css"}, {"app.js", "text/javascript"},
      {"x.svg", "image/svg+xml"},   {"page.htm", "text/html"},    {"f.woff2", "font/woff2"},
      {"README", "application/octet-stream"}, {"dir.d/file", "application/octet-stream"},
      {"archive.tar.gz", "application/octet-stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ContentTypeFor(c.name), c.type);
  }
}

}  // namespace
}  // namespace skelvane
