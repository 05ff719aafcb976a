// skelvane-cli try in this process: its refusals, and the run around the
// server with a server of the test's own (the real one over HTTP is
// cli_try_http_test.cc); the browser it starts for --open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/browser_start.h"
#include "cli_fixture.h"
#include "json_reader.h"
#include "output/form_tag_rewrite.h"
#include "standin/stand_in.h"

namespace skelvane {
namespace {

const std::string kBuiltPage =
    "<html><head><script>/*\r\n//SKDATA:email^1^0^Bad address:;\r\n*/</script></head><body>"
    "<form action=\"" + std::string(kProcessorAddress) + "\" name=\"a\">"
    "<input type=\"hidden\" name=\"skelvane\" value=\"12864-1\"><input name=email></form>"
    "</body></html>";

class CliTryTest : public CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    // The file name holds a space, so the served address must carry it percent-encoded, as
    // "built%20page.htm" in the serving test shows.
    built_ = dir_.Write("built page.htm", kBuiltPage);
  }

  // A context whose server hands `requests` to the stand-in, keeps the
  // answers and stops; its browser records the address.
  CliContext Serving(std::vector<Request> requests, std::optional<std::string> serve_error = {},
                     std::optional<std::string> browser_error = {}) {
    CliContext context;
    // requests and serve_error are captured by value, so each context replays its own list even
    // after Serving returns.
    context.serve = [this, requests, serve_error](const StandIn& stand_in, int port,
                                                  const std::function<void(int)>& listening)
        -> std::optional<std::string> {
      // Recorded before the failure check, so a refused listen still shows that serve was reached
      // and with which port.
      asked_port_ = port;
      // Returning the error before listening is called is how a busy port reaches the command.
      if (serve_error) return serve_error;
      listening(port == 0 ? 4242 : port);
      // Each request is a copy, so its target can be rewritten without touching the captured list.
      for (Request request : requests) {
        // The test's targets name the token as "TOKEN/".
        if (request.target.starts_with("/TOKEN/")) {
          request.target = stand_in.Prefix() + request.target.substr(7);
        }
        answers_.push_back(stand_in.Handle(request));
      }
      // Uses the same 0-to-4242 mapping as listening, so the recorded address matches the port the
      // command was told about.
      address_ = stand_in.Address(port == 0 ? 4242 : port);
      return std::nullopt;
    };
    // Every call is recorded, even one that then fails; a nullopt return means the start worked.
    context.open_browser = [this, browser_error](const std::string& url) {
      opened_.push_back(url);
      return browser_error;
    };
    return context;
  }

  std::string built_;
  // Stays empty until serve runs, so EXPECT_FALSE(asked_port_) proves the command gave up before
  // serving.
  std::optional<int> asked_port_;
  std::vector<Response> answers_;
  std::vector<std::string> opened_;
  std::string address_;
};

// Every try usage error exits 2 with one message line followed by kTryHelp. Options that try
// refuses are checked alongside try options that other commands refuse.
TEST_F(CliTryTest, UsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"try"}, "try needs a PAGE"},
      {{"try", "-"}, "try serves a page file, not standard input"},
      {{"try", page_, page_}, "try takes one PAGE; extra operand '" + page_ + "'"},
      {{"try", page_, "--port", "65536"},
       "--port takes a port number from 0 to 65535, not '65536'"},
      {{"try", page_, "--port=-1"}, "--port takes a port number from 0 to 65535, not '-1'"},
      {{"try", page_, "--port"}, "option '--port' needs a value"},
      {{"try", page_, "--open=yes"}, "option '--open' takes no value"},
      {{"try", page_, "--json"}, "--json does not go with try"},
      {{"forms", page_, "--port", "8080"}, "--port does not go with forms"},
      {{"build", page_, "--account", "12864", "--form-number", "1", "--open"},
       "--open does not go with build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // A serving context is passed so that reaching serve would be recorded, not silently skipped.
    const CliRun r = Cli(c.args, Serving({}));
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "skelvane-cli: " + c.err + "\n" + kTryHelp);
    EXPECT_FALSE(asked_port_);
  }
}

TEST_F(CliTryTest, APageThatCannotBeServedExitsOne) {
  // A FIFO exists under its path but is not a regular file, which gives the "not a regular file"
  // reason.
  ASSERT_EQ(::mkfifo(dir_.Path("fifo").c_str(), 0600), 0);
  // The explicit length of 6 keeps the embedded NUL bytes. The page opens with the FF FE byte
  // order mark of little-endian UTF-16.
  const std::string wide = dir_.Write("wide.htm", std::string("\xFF\xFE<\0h\0", 6));
  struct Case {
    std::string page;
    std::string err;
  } cases[] = {
      {dir_.Path("gone.htm"),
       "Cannot open file " + dir_.Path("gone.htm") + ": No such file or directory"},
      {dir_.Path(""), "Cannot open file " + dir_.Path("") + ": Is a directory"},
      {dir_.Path("fifo"), "Cannot open file " + dir_.Path("fifo") + ": not a regular file"},
      {wide, wide + ": This page is saved as UTF-16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const CliRun r = Cli({"try", c.page}, Serving({}));
    EXPECT_EQ(r.code, 1);
    // rfind(..., 0) == 0 is a prefix test, since the message may go on after the reason.
    EXPECT_EQ(r.err.rfind("skelvane-cli: " + c.err, 0), 0u) << r.err;
    EXPECT_FALSE(asked_port_);
  }
  const CliRun busy = Cli({"try", built_, "--port", "8080"}, Serving({}, "Address already in use"));
  EXPECT_EQ(busy.code, 1);
  EXPECT_EQ(busy.err, "skelvane-cli: cannot listen on 127.0.0.1:8080: Address already in use\n");
  EXPECT_EQ(asked_port_, 8080);
  // A context with no serve callback cannot serve, so try exits 1.
  const CliRun nowhere = Cli({"try", built_});  // no server in this context
  EXPECT_EQ(nowhere.code, 1);
}

TEST_F(CliTryTest, ServesUntilStoppedAndPrintsEachSubmission) {
  // The three requests fetch the page, post a submission and send a second submission as a GET
  // with a query string.
  const CliRun r = Cli({"try", built_},
                       Serving({{"GET", "/TOKEN/built%20page.htm", "", ""},
                                {"POST", "/TOKEN/submit", "application/x-www-form-urlencoded",
                                 "skelvane=12864-1&email=ann%E9"},
                                {"GET", "/TOKEN/submit?skelvane=99999-2", "", ""}}));
  EXPECT_EQ(r.code, 0) << r.err;
  // Without --port the server is asked for port 0.
  EXPECT_EQ(asked_port_, 0);
  EXPECT_EQ(address_.rfind("http://127.0.0.1:4242/", 0), 0u);
  EXPECT_TRUE(address_.ends_with("/built%20page.htm"));
  EXPECT_EQ(r.err, "skelvane-cli: serving " + built_ + " at " + address_ +
                       "; interrupt to stop\n");
  ASSERT_EQ(answers_.size(), 3u);
  EXPECT_EQ(answers_[0].status, 200);
  // The served page no longer names the processor address, so its forms post to the local server
  // instead.
  EXPECT_EQ(answers_[0].body.find(kProcessorAddress), std::string::npos);
  EXPECT_EQ(answers_[1].status, 200);

  // One JSON line per submission, in order.
  std::vector<std::string> lines;
  // Splits the output at newlines; the ASSERT fails on a last line without a line end.
  for (size_t at = 0; at < r.out.size();) {
    const size_t end = r.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  // Only the two submissions print lines; fetching the page prints none.
  ASSERT_EQ(lines.size(), 2u);
  const std::optional<JsonValue> post = JsonReader::Read(lines[0]);
  ASSERT_TRUE(post);
  EXPECT_EQ((*post)["method"].text, "POST");
  EXPECT_EQ((*post)["account"].text, "12864");
  ASSERT_EQ((*post)["fields"].items.size(), 2u);
  // %E9 decodes to the single byte 0xE9 and is printed as that byte, though it is not valid UTF-8.
  EXPECT_EQ((*post)["fields"].items[1]["value"].text, "ann\xE9");  // every byte kept
  ASSERT_EQ((*post)["warnings"].items.size(), 1u);
  EXPECT_EQ((*post)["warnings"].items[0]["kind"].text, "validation-bypassed");
  const std::optional<JsonValue> get = JsonReader::Read(lines[1]);
  ASSERT_TRUE(get);
  EXPECT_EQ((*get)["method"].text, "GET");
  // The form number comes from the submitted skelvane value 99999-2, not from the page's own
  // 12864-1.
  EXPECT_EQ((*get)["form_number"].text, "2");
  EXPECT_TRUE(opened_.empty());
}

TEST_F(CliTryTest, OpenStartsTheBrowserAndAFailureOnlyWarns) {
  const CliRun opened = Cli({"try", built_, "--open", "--port", "8080"}, Serving({}));
  EXPECT_EQ(opened.code, 0);
  // The browser is started exactly once, with the address that was served.
  EXPECT_EQ(opened_, std::vector<std::string>{address_});
  EXPECT_EQ(address_.rfind("http://127.0.0.1:8080/", 0), 0u);

  opened_.clear();
  const CliRun failed = Cli({"try", built_, "--open"},
                            Serving({}, std::nullopt, "cannot start xdg-open: No such file"));
  EXPECT_EQ(failed.code, 0);
  EXPECT_EQ(opened_.size(), 1u);
  EXPECT_NE(failed.err.find("skelvane-cli: warning: cannot start xdg-open: No such file\n"),
            std::string::npos);
}

TEST_F(CliTryTest, APageWithoutAProcessorFormIsServedWithAWarning) {
  // The fixture's page has no form whose action is the processor, so try serves it but warns
  // first.
  const CliRun r = Cli({"try", page_}, Serving({}));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err.rfind("skelvane-cli: warning: " + page_ + ": no form posts to the processor", 0),
            0u)
      << r.err;
}

// An unset, empty or all-blank BROWSER falls back to xdg-open. Only the first colon-separated
// entry is used, and the split happens on the variable before substitution, so the URL's own
// colons survive. %s is replaced by the URL, or the URL is appended, and runs of spaces separate
// words.
TEST(BrowserCommand, BrowserVariableOrXdgOpen) {
  const std::string u = "http://127.0.0.1:1/t/p.htm";
  struct Case {
    const char* browser;
    std::vector<std::string> command;
  } cases[] = {
      {nullptr, {"xdg-open", u}},
      {"", {"xdg-open", u}},
      {"  ", {"xdg-open", u}},
      {"firefox", {"firefox", u}},
      {"firefox:chromium", {"firefox", u}},
      {"lynx -dump %s", {"lynx", "-dump", u}},
      {"w3m  --url=%s:x", {"w3m", "--url=" + u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.browser ? c.browser : "unset");
    EXPECT_EQ(BrowserCommand(c.browser, u), c.command);
  }
}

// Sets an environment variable for as long as it lives.
class ScopedEnv {
 public:
  // The previous value is saved, if there was one, so the destructor can put it back.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* saved = std::getenv(name)) saved_ = saved;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was unset before is unset again rather than left empty.
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; both uses pass string literals.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(StartBrowser, RunsTheBrowserWithTheAddressOrSaysWhyNot) {
  TempDir dir;
  const std::string seen = dir.Path("seen");
  // Records its words, where its standard input and output go and whether
  // it leads a session of its own.
  const std::string browser = dir.Write(
      "browser", "#!/bin/sh\nin=$(readlink /proc/$$/fd/0); out=$(readlink /proc/$$/fd/1)\n"
                 "{ printf '%s\\n' \"$*\" \"$in\" \"$out\";"
                 " [ \"$(cut -d' ' -f6 /proc/$$/stat)\" = $$ ] && echo own-session; } >" +
                     seen + ".part && mv " + seen + ".part " + seen + "\n");
  ASSERT_EQ(::chmod(browser.c_str(), 0755), 0);
  {
    const ScopedEnv env("BROWSER", browser + " --new %s");
    // StartBrowser returns without waiting for the browser, hence the poll that follows.
    EXPECT_EQ(StartBrowser("http://127.0.0.1:1/t/p.htm"), std::nullopt);
  }
  // Waits at most 500 × 10 ms, which is 5 seconds, for the script to finish writing.
  for (int i = 0; i < 500 && !std::filesystem::exists(seen); ++i) usleep(10000);
  // %s was replaced by the address, standard input and output both go to /dev/null, and the
  // browser runs in a session of its own.
  EXPECT_EQ(TempDir::Read(seen),
            "--new http://127.0.0.1:1/t/p.htm\n/dev/null\n/dev/null\nown-session\n");

  const ScopedEnv missing("BROWSER", dir.Path("no-such-browser"));
  // A browser that cannot be run gives "cannot start PATH: REASON" with the system's reason.
  EXPECT_EQ(StartBrowser("http://x/"),
            "cannot start " + dir.Path("no-such-browser") + ": No such file or directory");
}

}  // namespace
}  // namespace skelvane
