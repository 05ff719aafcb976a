// Every write of the author's files under failing system calls: each step
// of the atomic write and of the profile update fails in turn, through the
// preloaded library of fault_inject.cc, in skelvane-cli itself and in
// direct calls. Whatever fails, the old file stays byte for byte, no
// temporary file is left, and the reason is told.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fault/program_run.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

constexpr char kTemp[] = ".skelvane-";  // the temporary files' name start
constexpr char kCliPrefix[] = "skelvane-cli: ";

using ArmFunction = void (*)(const char*);

// Sets the rules of the preloaded library for the calls of this process.
void Arm(const char* rules) {
  static const auto arm = reinterpret_cast<ArmFunction>(dlsym(RTLD_DEFAULT, "skelvane_fault_arm"));
  ASSERT_NE(arm, nullptr) << "the fault library is not loaded";
  arm(rules);
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

const std::string kPage =
    "<html><head></head><body><form name=f action=a.cgi><input name=email></form></body></html>";
const std::string kOldPage = "previous result\r\n";
const std::string kOldProfile = "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=/old/\r\n";

// Where a write goes: an output page or a profile file, and whether the
// CLI or a direct call writes it.
enum Runner { kCliBuild, kCliProfile, kCallWrite, kCallProfile };
constexpr Runner kRunners[] = {kCliBuild, kCliProfile, kCallWrite, kCallProfile};

const char* RunnerName(Runner r) {
  switch (r) {
    case kCliBuild: return "skelvane-cli build -o";
    case kCliProfile: return "skelvane-cli set-program-folder";
    case kCallWrite: return "WriteFileAtomically";
    case kCallProfile: return "WriteProfileString";
  }
  return "";
}

bool WritesProfile(Runner r) { return r == kCliProfile || r == kCallProfile; }
bool IsCli(Runner r) { return r == kCliBuild || r == kCliProfile; }

class WriteFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    page_ = sources_.Write("page.htm", kPage);
    template_ = sources_.Write("skmodel.txt", "<!-- SKELVANE-BEGIN -->T");
    out_ = target_.Path("out.htm");
    ini_ = target_.Path("skelvane.ini");
  }

  // The file the runner writes, and its bytes before.
  std::string Target(Runner r) const { return WritesProfile(r) ? ini_ : out_; }
  std::string Old(Runner r) const { return WritesProfile(r) ? kOldProfile : kOldPage; }

  struct Outcome {
    bool written = false;
    bool killed_by_rule = false;
    std::string said;  // the CLI's standard error, or CommandLineText of a call
  };

  Outcome Write(Runner r, const char* rules, int signal_number = 0) {
    Outcome o;
    if (!IsCli(r)) {
      FileError error;
      Arm(rules);
      o.written = r == kCallWrite ? WriteFileAtomically(out_, "new page", &error)
                                  : WriteProfileString(ini_, "Settings", "main dir", NewFolder(), &error);
      Arm(nullptr);
      o.said = o.written ? "" : CommandLineText(error) + "\n";
      return o;
    }
    const std::vector<std::string> argv =
        r == kCliBuild ? std::vector<std::string>{SKELVANE_CLI, "build", page_, "--account", "12864",
                                                  "--form-number", "1", "--template", template_,
                                                  "-o", out_}
                       : std::vector<std::string>{SKELVANE_CLI, "set-program-folder", NewFolder()};
    const ProgramRun run = RunProgram(
        argv, {{{"LD_PRELOAD", SKELVANE_FAULT_LIBRARY},
                {"SKELVANE_FAULT", rules},
                {"SKELVANE_PROFILE_DIR", ini_.substr(0, ini_.rfind('/'))}}});
    EXPECT_EQ(run.out, "");
    o.written = run.Exited(0);
    o.killed_by_rule = signal_number != 0 && run.KilledBy(signal_number);
    EXPECT_TRUE(o.written || o.killed_by_rule || run.Exited(1)) << "status " << run.status;
    // The CLI says what a direct call says, after its own name.
    o.said = run.err;
    if (o.said.starts_with(kCliPrefix)) {
      o.said.erase(0, sizeof kCliPrefix - 1);
    } else if (!o.said.empty()) {
      ADD_FAILURE() << "no \"" << kCliPrefix << "\" in front of: " << o.said;
    }
    return o;
  }

  // The program folder the profile gets: one that holds the template, as
  // set-program-folder takes no other.
  std::string NewFolder() const { return sources_.Path(""); }

  // The bytes a successful write leaves.
  bool HoldsNewBytes(Runner r) const {
    const std::string now = TempDir::Read(Target(r));
    switch (r) {
      case kCliBuild: return now.find("process.cgi") != std::string::npos;
      case kCallWrite: return now == "new page";
      default:
        return now == "; mine\r\n[Settings]\r\nsk_id=23456\r\nmain dir=" + NewFolder() + "\r\n";
    }
  }

  TempDir sources_;
  TempDir target_;
  std::string page_;
  std::string template_;
  std::string out_;
  std::string ini_;
};

TEST_F(WriteFaults, EachFailingStepLeavesTheOldFile) {
  struct Case {
    const char* name;
    const char* rules;
    const char* reason;  // nullptr: the write goes through all the same
    bool profile_only = false;
    const char* verb = "create";
  } cases[] = {
      {"temporary file cannot be made", "open@.skelvane-:1:ENOSPC", "No space left on device"},
      {"write fails", "write@.skelvane-:1:EIO", "Input/output error"},
      {"short write, then the disk is full",
       "write@.skelvane-:1:short,write@.skelvane-:2:ENOSPC", "No space left on device"},
      {"quota reached on a later write", "write@.skelvane-:1:short,write@.skelvane-:2+:EDQUOT",
       "Disk quota exceeded"},
      {"fsync fails", "fsync@.skelvane-:1:EIO", "Input/output error"},
      {"mode cannot be set", "fchmod@.skelvane-:1:EPERM", "Operation not permitted"},
      {"close fails", "close@.skelvane-:1:EIO", "Input/output error"},
      {"rename fails", "rename:1:EXDEV", "Invalid cross-device link"},
      {"read-only file system at the rename", "rename:1:EROFS", "Read-only file system"},
      {"profile cannot be opened", "open@skelvane.ini:1:EACCES", "Permission denied", true, "open"},
      {"profile cannot be read", "read@skelvane.ini:1:EIO", "Input/output error", true, "open"},
      {"profile cannot be locked", "flock:1:ENOLCK", "No locks available", true, "open"},
      {"short writes only", "write@.skelvane-:1+:short", nullptr},
      {"owner and group refused", "fchown:1+:EPERM", nullptr},
      {"interrupted write", "write@.skelvane-:1:EINTR", nullptr},
  };
  for (const Case& c : cases) {
    for (Runner r : kRunners) {
      if (c.profile_only && !WritesProfile(r)) continue;
      SCOPED_TRACE(std::string(c.name) + " / " + RunnerName(r));
      target_.Write("out.htm", kOldPage);
      target_.Write("skelvane.ini", kOldProfile);
      const std::set<std::string> before = Names(target_.Path(""));
      const Outcome o = Write(r, c.rules);
      EXPECT_EQ(Names(target_.Path("")), before);
      if (c.reason == nullptr) {
        EXPECT_TRUE(o.written) << o.said;
        EXPECT_TRUE(HoldsNewBytes(r));
        continue;
      }
      EXPECT_FALSE(o.written);
      EXPECT_EQ(TempDir::Read(Target(r)), Old(r));
      EXPECT_EQ(o.said,
                "Cannot " + std::string(c.verb) + " file " + Target(r) + ": " + c.reason + "\n");
    }
  }
}

TEST_F(WriteFaults, KilledWriteLeavesTheOldFile) {
  struct Kill {
    int signal_number;
    const char* rules;
  } kills[] = {
      {SIGTERM, "write@.skelvane-:1:SIGTERM"},
      {SIGINT, "write@.skelvane-:1:SIGINT"},
      {SIGHUP, "fsync@.skelvane-:1:SIGHUP"},
  };
  for (const Kill& k : kills) {
    for (Runner r : {kCliBuild, kCliProfile}) {
      SCOPED_TRACE(std::string(k.rules) + " / " + RunnerName(r));
      target_.Write("out.htm", kOldPage);
      target_.Write("skelvane.ini", kOldProfile);
      const std::set<std::string> before = Names(target_.Path(""));
      const Outcome o = Write(r, k.rules, k.signal_number);
      EXPECT_TRUE(o.killed_by_rule);
      EXPECT_EQ(TempDir::Read(Target(r)), Old(r));
      EXPECT_EQ(Names(target_.Path("")), before);
    }
  }
}

// The wizard writes on a worker thread, which holds the signals back while
// it makes the temporary file; a signal that came just then was taken by
// the window's thread, which did not know the file yet and left it.
TEST_F(WriteFaults, SignalOnAnotherThreadWhileTheTemporaryFileIsMade) {
  struct Kill {
    int signal_number;
    const char* effect;
  } kills[] = {
      {SIGTERM, "then-SIGTERM"},
      {SIGINT, "then-SIGINT"},
      {SIGHUP, "then-SIGHUP"},
  };
  for (const Kill& k : kills) {
    const int signal_number = k.signal_number;
    SCOPED_TRACE(k.effect);
    target_.Write("out.htm", kOldPage);
    const std::set<std::string> before = Names(target_.Path(""));
    // Whichever call makes the file.
    const std::string rules = std::string("mkostemp@.skelvane-:1:") + k.effect +
                              ",open@.skelvane-:1:" + k.effect;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      Arm(rules.c_str());
      std::thread writer([this] {
        FileError error;
        (void)WriteFileAtomically(out_, "new page", &error);
      });
      writer.join();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    // The old page, unless a loaded machine let the write finish before the
    // signal was taken; never a part of either.
    const std::string now = TempDir::Read(out_);
    EXPECT_TRUE(now == kOldPage || now == "new page") << now;
    EXPECT_EQ(Names(target_.Path("")), before);
  }
}

TEST_F(WriteFaults, NewProfileThatCannotBeWrittenLeavesNothing) {
  for (Runner r : {kCliProfile, kCallProfile}) {
    SCOPED_TRACE(RunnerName(r));
    const Outcome o = Write(r, "fsync@.skelvane-:1:EIO");
    EXPECT_FALSE(o.written);
    EXPECT_EQ(o.said, "Cannot create file " + ini_ + ": Input/output error\n");
    EXPECT_TRUE(Names(target_.Path("")).empty());
  }
}

TEST_F(WriteFaults, FileSizeLimitIsAnOrdinaryError) {
  target_.Write("out.htm", kOldPage);
  const ProgramRun run = RunProgram({SKELVANE_CLI, "build", page_, "--account", "12864",
                                     "--form-number", "1", "--template", template_, "-o", out_},
                                    {.file_size_limit = 64});
  EXPECT_TRUE(run.Exited(1)) << run.status;
  EXPECT_EQ(run.err, kCliPrefix + ("Cannot create file " + out_ + ": File too large\n"));
  EXPECT_EQ(TempDir::Read(out_), kOldPage);
  EXPECT_EQ(Names(target_.Path("")), std::set<std::string>{"out.htm"});
}

// Extended attributes: a failure to set one fails the write; one the file
// system does not support is left out. A refused owner never fails the
// write, and the group is still tried on its own.
TEST_F(WriteFaults, AttributeAndOwnerSteps) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    const char* rules;
    const char* reason;  // nullptr: written
    bool attribute_kept;
  } cases[] = {
      {"attribute cannot be set", "fsetxattr:1:ENOSPC", "No space left on device", false},
      {"attributes not supported", "fsetxattr:1+:ENOTSUP", nullptr, false},
      {"owner refused, group kept", "fchown:1:EPERM", nullptr, true},
  };
  for (const Case& c : cases) {
    for (Runner r : {kCliBuild, kCallWrite}) {
      SCOPED_TRACE(std::string(c.name) + " / " + RunnerName(r));
      target_.Write("out.htm", kOldPage);
      if (setxattr(out_.c_str(), "user.skelvane", "kept", 4, 0) != 0) {
        ASSERT_EQ(errno, ENOTSUP);
        GTEST_SKIP() << "this file system keeps no user.* attributes";
      }
      // Only root can hand a file to another owner to begin with.
      if (root) {
        ASSERT_EQ(chown(out_.c_str(), 4321, 8765), 0);
      }
      const Outcome o = Write(r, c.rules);
      EXPECT_EQ(Names(target_.Path("")), std::set<std::string>{"out.htm"});
      char value[16] = {};
      const ssize_t size = getxattr(out_.c_str(), "user.skelvane", value, sizeof value);
      struct stat st {};
      ASSERT_EQ(stat(out_.c_str(), &st), 0);
      if (c.reason != nullptr) {
        EXPECT_FALSE(o.written);
        EXPECT_EQ(o.said, "Cannot create file " + out_ + ": " + c.reason + "\n");
        EXPECT_EQ(TempDir::Read(out_), kOldPage);
        continue;
      }
      EXPECT_TRUE(o.written) << o.said;
      EXPECT_TRUE(HoldsNewBytes(r));
      EXPECT_EQ(size > 0 ? std::string(value, static_cast<size_t>(size)) : "",
                c.attribute_kept ? "kept" : "");
      if (root) {
        EXPECT_EQ(st.st_gid, 8765u);
        EXPECT_EQ(st.st_uid, std::string(c.rules).starts_with("fchown") ? 0u : 4321u);
      }
    }
  }
}

}  // namespace
}  // namespace skelvane

// Loads the fault library into this very process when it is not there yet,
// so the test runs the same from ctest or by hand.
int main(int argc, char** argv) {
  if (dlsym(RTLD_DEFAULT, "skelvane_fault_arm") == nullptr &&
      std::getenv("SKELVANE_FAULT_REEXEC") == nullptr) {
    setenv("LD_PRELOAD", SKELVANE_FAULT_LIBRARY, 1);
    setenv("SKELVANE_FAULT_REEXEC", "1", 1);
    execv("/proc/self/exe", argv);
    perror("fault_tests: execv");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
