// wlaunch.exe and vozuzado.exe run as the wizard starts them, with a
// recording stand-in for the user's browser.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <fstream>

#include "temp_dir.h"

namespace skelvane {
namespace {

// The result of one companion run: its exit status and everything it wrote to standard error.
struct ProgramRun {
  int code;
  std::string err;
};

class CompanionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = dir_.Write("browser.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    ASSERT_EQ(chmod(browser_.c_str(), 0755), 0);
  }
  // The args text goes to the shell unquoted, so callers wrap paths that hold spaces or commas in
  // single quotes. Standard error always goes to the same err file, which each run overwrites.
  ProgramRun Start(const std::string& program, const std::string& args,
            const std::string& browser = "") {
    const std::string cmd = "QT_QPA_PLATFORM=offscreen SKELVANE_NO_MESSAGE_BOXES=1 BROWSER='" +
                            (browser.empty() ? browser_ : browser) + "' " + program + " " + args +
                            " 2>" + dir_.Path("err");
    int status = std::system(cmd.c_str());
    // WEXITSTATUS extracts the exit code from the status returned by system.
    return {WEXITSTATUS(status), TempDir::Read(dir_.Path("err"))};
  }
  // What the browser stand-in was started with; it runs detached.
  std::string Opened() {
    // Polls for up to 100 × 50 ms = 5 s, because the detached browser may write its file after the
    // companion has exited. Returns "" if it never does.
    for (int i = 0; i < 100; ++i) {
      std::string args = TempDir::Read(browser_ + ".args");
      if (!args.empty()) return args;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

  TempDir dir_;
  std::string browser_;
};

TEST_F(CompanionsTest, LauncherOpensTheLinkFilesAddress) {
  // The folder name holds a space and a comma, so the GM4 argument below must be kept whole by
  // single quotes.
  const std::string folder = dir_.Path("My Programs, Inc") + "/";
  std::filesystem::create_directories(folder);
  // The link file uses CRLF line endings, and the address must still come out without a trailing
  // carriage return.
  std::ofstream(folder + "lk.dat") << "[sksu]\r\nurl=https://www.skelvane.com/signupw.htm\r\n";
  ProgramRun run = Start(SKELVANE_WLAUNCH, "'GM4," + folder + "lk.dat,sksu'");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Opened(), "https://www.skelvane.com/signupw.htm\n");
}

TEST_F(CompanionsTest, LauncherRefusals) {
  std::ofstream(dir_.Path("lk.dat")) << "[skhome]\nurl=https://www.skelvane.com/\n";
  struct Case {
    const char* name;
    std::string args;
    std::string browser;
    int code;
    const char* says;
  } cases[] = {
      {"no argument", "", "", 2, "Usage: wlaunch.exe GM4,LINKFILE,SECTION"},
      {"wrong token", "GM5," + dir_.Path("lk.dat") + ",skhome", "", 2, "Usage"},
      {"no section", "GM4," + dir_.Path("lk.dat"), "", 2, "Usage"},
      {"section missing", "GM4," + dir_.Path("lk.dat") + ",sksu", "", 1, "holds no address in section [sksu]"},
      {"no link file", "GM4," + dir_.Path("none.dat") + ",skhome", "", 1, "holds no address"},
      {"no browser", "GM4," + dir_.Path("lk.dat") + ",skhome", "/nonexistent/browser", 1,
       "No web browser could be started"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun run = Start(SKELVANE_WLAUNCH, c.args, c.browser);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST_F(CompanionsTest, PreviewShowsPagesAndAddresses) {
  const std::string page = dir_.Write("My Page.htm", "<p>hi");
  ProgramRun file = Start(SKELVANE_VOZUZADO, "'" + page + "'");
  EXPECT_EQ(file.code, 0) << file.err;
  EXPECT_EQ(Opened(), "file://" + dir_.Path("My%20Page.htm") + "\n");

  std::remove((browser_ + ".args").c_str());
  ProgramRun address = Start(SKELVANE_VOZUZADO, "http://localhost/x.htm");
  EXPECT_EQ(address.code, 0);
  EXPECT_EQ(Opened(), "http://localhost/x.htm\n");

  ProgramRun missing = Start(SKELVANE_VOZUZADO, "'" + dir_.Path("gone.htm") + "'");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos);
  ProgramRun none = Start(SKELVANE_VOZUZADO, "");
  EXPECT_EQ(none.code, 2);
}

// The browser a companion starts may start and still fail: xdg-open finds
// no handler, $BROWSER names a broken script. The user hears of it as of a
// browser that cannot start at all; one that keeps running shows the page.
TEST_F(CompanionsTest, BrowserThatFailsIsReported) {
  std::ofstream(dir_.Path("lk.dat")) << "[skhome]\nurl=https://www.skelvane.com/\n";
  const std::string page = dir_.Write("p.htm", "<p>hi");
  auto browser = [&](const char* name, const std::string& body) {
    const std::string path = dir_.Write(name, "#!/bin/sh\n" + body);
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
    return path;
  };
  // fails exits with status 3, and killed ends by SIGKILL, reported as signal 9. lingers records
  // its arguments and then sleeps 6 s, longer than the 5 s limit checked below.
  const std::string fails = browser("fails.sh", "echo 'no method available' >&2\nexit 3\n");
  const std::string killed = browser("killed.sh", "kill -9 $$\n");
  const std::string lingers = browser("lingers.sh", "printf '%s\\n' \"$@\" > \"$0.args\"\nsleep 6\n");
  const std::string link = "GM4," + dir_.Path("lk.dat") + ",skhome";
  struct Case {
    const char* name;
    const char* program;
    std::string args;
    std::string browser;
    int code;
    std::string says;
  } cases[] = {
      {"launcher, browser fails", SKELVANE_WLAUNCH, link, fails, 1,
       "The web browser (" + fails + ") could not open https://www.skelvane.com/: it ended with "
       "exit status 3."},
      {"preview, browser fails", SKELVANE_VOZUZADO, "'" + page + "'", fails, 1,
       "could not show " + page + ": it ended with exit status 3."},
      {"preview, browser killed", SKELVANE_VOZUZADO, "'" + page + "'", killed, 1,
       "it was ended by signal 9."},
      {"launcher, browser keeps running", SKELVANE_WLAUNCH, link, lingers, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    ProgramRun run = Start(c.program, c.args, c.browser);
    EXPECT_EQ(run.code, c.code) << run.err;
    if (!c.says.empty()) {
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // A browser still running is not waited for to the end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  // The lingering browser did receive the address, even though the launcher did not wait for it.
  EXPECT_EQ(TempDir::Read(lingers + ".args"), "https://www.skelvane.com/\n");
}

}  // namespace
}  // namespace skelvane
