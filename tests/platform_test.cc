/*
 * Tests platform helpers: reading values from INI-style profile text, choosing the profile folder
 * from the environment, and reading and atomically writing whole files. It also measures the
 * memory a pipe read takes and checks MayReplace's answer for a user who is not root. A second
 * block tests SetProfileString and WriteProfileString. Several tests change process-wide state
 * (environment variables, resource limits, signal handlers, file modes) and put it back
 * themselves. The pipe test reads in a forked child, and MayReplace runs as the test user.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/write_target.h"
#include "temp_dir.h"
#include "test_user.h"

namespace skelvane {
namespace {

TEST(ProfileString, LookupRules) {
  // The text has CRLF ends, a comment line, and the same key in an earlier section.
  const std::string ini =
      "; comment\r\n[Other]\r\nmain dir=wrong\r\n[settings]\r\n  MAIN DIR =  /opt/sk/  \r\n"
      "sk_id=\"12864\"\r\nempty=\r\n";
  // Section and key match whatever their case, blanks around key and value are trimmed, and the
  // earlier [Other] entry is not used.
  EXPECT_EQ(ProfileString(ini, "Settings", "main dir", "d"), "/opt/sk/");
  // Surrounding double quotes are removed from the value.
  EXPECT_EQ(ProfileString(ini, "SETTINGS", "sk_id", "0"), "12864");
  // A key present with nothing after "=" gives "", not the default.
  EXPECT_EQ(ProfileString(ini, "Settings", "empty", "d"), "");
  EXPECT_EQ(ProfileString(ini, "Settings", "custom", "d"), "d");
  EXPECT_EQ(ProfileString(ini, "Missing", "main dir", "d"), "d");
  // LF-only ends are read too.
  EXPECT_EQ(ProfileString("[Settings]\nmain dir=/lf/\n", "Settings", "main dir", ""), "/lf/");
}

TEST(ProfileFolder, EnvironmentOrder) {
  // getenv's pointers may be invalidated by setenv, so the values are copied into strings first.
  const char* saved_profile = std::getenv("SKELVANE_PROFILE_DIR");
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  std::string keep_profile = saved_profile ? saved_profile : "";
  std::string keep_xdg = saved_xdg ? saved_xdg : "";

  setenv("SKELVANE_PROFILE_DIR", "/p", 1);
  setenv("XDG_CONFIG_HOME", "/x", 1);
  // SKELVANE_PROFILE_DIR comes first, then XDG_CONFIG_HOME with "/skelvane" added, then HOME with
  // "/.config/skelvane"; the last check needs HOME to be set.
  EXPECT_EQ(ProfileFolder(), "/p");
  unsetenv("SKELVANE_PROFILE_DIR");
  EXPECT_EQ(ProfileFolder(), "/x/skelvane");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ProfileFolder(), std::string(std::getenv("HOME")) + "/.config/skelvane");

  // A variable that was unset at the start is left unset, as the steps above left it.
  if (saved_profile) setenv("SKELVANE_PROFILE_DIR", keep_profile.c_str(), 1);
  if (saved_xdg) setenv("XDG_CONFIG_HOME", keep_xdg.c_str(), 1);
}

TEST(Files, ReadFailureNamesThePath) {
  TempDir dir;
  // Starts non-empty to show that a failed read leaves bytes empty.
  std::string bytes = "old";
  FileError error;
  EXPECT_FALSE(ReadWholeFile(dir.Path("missing.htm"), &bytes, &error));
  EXPECT_EQ(error.message, "Cannot open file " + dir.Path("missing.htm"));
  EXPECT_EQ(error.reason, "No such file or directory");
  // Path("") is the folder itself, which cannot be read as a file.
  EXPECT_FALSE(ReadWholeFile(dir.Path(""), &bytes, &error));  // a folder
  EXPECT_EQ(error.reason, "Is a directory");
  EXPECT_EQ(bytes, "");
}

TEST(Files, AtomicWriteReplacesAndKeepsPermissions) {
  TempDir dir;
  std::string path = dir.Write("page.htm", "old contents");
  // A mode other than the usual default shows that the new file takes the old file's permissions.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  FileError error;
  // The length is given because the data holds a NUL byte, which would end a C string.
  const std::string bytes("new\0bytes\r\n", 11);
  ASSERT_TRUE(WriteFileAtomically(path, bytes, &error)) << CommandLineText(error);
  EXPECT_EQ(TempDir::Read(path), bytes);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // 07777 keeps the permission bits and drops the file type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Files, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  FileError error;
  // The parent folder does not exist, so the file cannot be created at all.
  EXPECT_FALSE(WriteFileAtomically(dir.Path("no/such/folder.htm"), "x", &error));
  EXPECT_EQ(error.message, "Cannot create file " + dir.Path("no/such/folder.htm"));
  EXPECT_EQ(error.reason, "No such file or directory");

  // A write cut off half-way (here by a file size limit, which binds root
  // too) must leave the old page whole and no temporary file behind.
  std::string path = dir.Write("page.htm", "precious");
  // A limit of 4 bytes makes any write past the fourth byte fail. SIGXFSZ is ignored so that the
  // write returns EFBIG, "File too large", instead of the signal ending the process.
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = WriteFileAtomically(path, "a much longer replacement", &error);
  // Limit and handler are restored right after the call, before any check, so they cannot stay in
  // force for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(error.reason, "File too large");
  EXPECT_EQ(TempDir::Read(path), "precious");
  // Counting the folder's entries shows that only page.htm is left, so no temporary file survives.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path(""))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

// A page from a pipe, whose length is not known ahead, takes its size in
// memory about once: a buffer doubled as it grew (and zero-filled) held up
// to twice the page. 65 MiB is just past a doubling step of that buffer.
TEST(Files, PageFromAPipeTakesItsSizeInMemoryOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory hides the reader's";
#else
  // 65 << 20 is 68,157,440 bytes.
  constexpr size_t kPage = size_t{65} << 20;
  // `data` carries the page to the child, and `answer` brings back two longs.
  int data[2], answer[2];
  ASSERT_EQ(pipe(data), 0);
  ASSERT_EQ(pipe(answer), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child closes its copy of the write end so that its read sees end of file once the parent
    // closes its own.
    close(data[1]);
    struct rusage start {};
    // Peak resident size before reading, so the parent can subtract what the child already had
    // after the fork.
    getrusage(RUSAGE_SELF, &start);
    std::string bytes;
    const int failure = ReadOpenFile(data[0], &bytes);
    // A failure is sent as its negated code, which the size check in the parent then rejects.
    const long said[2] = {failure == 0 ? static_cast<long>(bytes.size()) : -failure,
                          start.ru_maxrss};
    // _exit leaves the child without running exit handlers or test teardown inherited from the
    // parent; status 1 reports a short write.
    _exit(write(answer[1], said, sizeof said) == sizeof said ? 0 : 1);
  }
  close(data[0]);
  close(answer[1]);
  // 64 KiB blocks: 65 MiB is 1,040 of them.
  const std::string block(1 << 16, 'x');
  for (size_t sent = 0; sent < kPage; sent += block.size()) {
    ASSERT_EQ(write(data[1], block.data(), block.size()), static_cast<ssize_t>(block.size()));
  }
  // Closing the write end ends the child's read.
  close(data[1]);
  long said[2] = {};
  EXPECT_EQ(read(answer[0], said, sizeof said), static_cast<ssize_t>(sizeof said));
  close(answer[0]);
  int status = 0;
  struct rusage usage {};
  // wait4 also returns the child's own resource usage, whose ru_maxrss is its peak over its life.
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  EXPECT_EQ(said[0], static_cast<long>(kPage));
  // ru_maxrss is in KiB; the reader's peak above what it had at the start.
  const long grown = usage.ru_maxrss - said[1];
  // 65 MiB is 66,560 KiB, so the growth must be at least 66,560 and less than 83,200 KiB.
  EXPECT_LT(grown, static_cast<long>(kPage / 1024 * 5 / 4))
      << "peak " << usage.ru_maxrss << " KiB, at the start " << said[1] << " KiB";
  EXPECT_GE(grown, static_cast<long>(kPage / 1024)) << "the page was not all held";
#endif
}

// What a user who is not root may replace (root is dropped to nobody for
// the calls): a file the user may not write is refused although a rename
// could replace it, and the hard links of the file are counted.
TEST(MayReplace, RefusesWhatTheUserMayNotWriteAndCountsLinks) {
  TempDir dir;
  dir.Write("page.htm", "x");
  dir.Write("linked.htm", "x");
  // A hard link gives linked.htm and "other name.htm" one file with two names, so it counts 2
  // links.
  ASSERT_EQ(link(dir.Path("linked.htm").c_str(), dir.Path("other name.htm").c_str()), 0);
  dir.Write("read-only.htm", "x");
  std::filesystem::create_symlink("read-only.htm", dir.Path("to read-only.htm"));
  std::filesystem::create_symlink("page.htm", dir.Path("to page.htm"));
  std::filesystem::create_directories(dir.Path("closed"));
  dir.Write("closed/page.htm", "x");
  // A FIFO stands for a target that is not a regular file.
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
  // Ownership goes to the test user first; the modes set next then bind that user.
  GiveToTestUser(dir);
  ASSERT_EQ(chmod(dir.Path("read-only.htm").c_str(), 0444), 0);
  // Mode 0555 lets the user read the folder but not create or rename entries in it.
  ASSERT_EQ(chmod(dir.Path("closed").c_str(), 0555), 0);
  struct Case {
    std::string name;
    std::string path;
    std::string answer;  // "links N" or the refusal's reason
  } cases[] = {
      {"writable file", "page.htm", "links 1"},
      {"file with a second name", "linked.htm", "links 2"},
      {"missing file", "new.htm", "links 0"},
      {"link to a writable file", "to page.htm", "links 1"},
      {"file the user may not write", "read-only.htm", "Permission denied"},
      {"link to such a file", "to read-only.htm", "Permission denied"},
      {"writable file in a folder the user may not write", "closed/page.htm",
       "Permission denied"},
      {"missing folder", "no/page.htm", "No such file or directory"},
      {"FIFO", "fifo", kNotRegularFile},
  };
  // The calls run as the test user; their answers come back as one string, one line per case in
  // case order.
  const std::string answers = AsTestUser([&] {
    std::string said;
    for (const Case& c : cases) {
      ReplaceTarget replace;
      FileError error;
      const std::string path = dir.Path(c.path);
      if (MayReplace(path, &replace, &error)) {
        said += "links " + std::to_string(replace.links);
      } else {
        // The usual refusal message names the path, so only its reason is kept; other messages,
        // such as the one for the FIFO, are kept whole.
        said += error.message == "Cannot create file " + path ? error.reason : error.message;
      }
      said += '\n';
    }
    return said;
  });
  // Write access to the folder is given back before the checks, so an ASSERT below cannot leave it
  // closed.
  ASSERT_EQ(chmod(dir.Path("closed").c_str(), 0755), 0);
  size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Answers are split at line ends and matched to cases in order.
    const size_t end = answers.find('\n', at);
    ASSERT_NE(end, std::string::npos) << answers;
    EXPECT_EQ(answers.substr(at, end - at), c.answer);
    at = end + 1;
  }
}

}  // namespace
}  // namespace skelvane

namespace skelvane {
namespace {

// Section and key match as in ProfileString, and the file's line-end style and every other line
// are kept. In the case with a blank line before [Other], the new key goes above that blank line.
// A commented key is not a key, and a trailing lone CR is completed to CRLF.
TEST(SetProfileString, UpdatesOneKeyAndKeepsEveryOtherLine) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"new file", "", "[Settings]\nsk_id=12864\n"},
      {"replace in place, CRLF kept",
       "; keep me\r\n[settings]\r\nmain dir=/opt/\r\nSK_ID = 1\r\ncustom=x\r\n[Other]\r\nsk_id=9\r\n",
       "; keep me\r\n[settings]\r\nmain dir=/opt/\r\nsk_id=12864\r\ncustom=x\r\n[Other]\r\nsk_id=9\r\n"},
      {"missing key goes at the end of its section",
       "[Settings]\nmain dir=/opt/\n\n[Other]\na=1\n",
       "[Settings]\nmain dir=/opt/\nsk_id=12864\n\n[Other]\na=1\n"},
      {"missing section goes at the end", "[Other]\na=1", "[Other]\na=1\n[Settings]\nsk_id=12864\n"},
      {"key in another section is not touched", "[Other]\nsk_id=1\n",
       "[Other]\nsk_id=1\n[Settings]\nsk_id=12864\n"},
      {"commented key stays", "[Settings]\n;sk_id=1\n", "[Settings]\n;sk_id=1\nsk_id=12864\n"},
      {"cut-off CRLF at the end is completed", "[Other]\r\na=1\r",
       "[Other]\r\na=1\r\n[Settings]\r\nsk_id=12864\r\n"},
      {"cut-off CRLF in the section", "[Settings]\r\na=1\r",
       "[Settings]\r\na=1\r\nsk_id=12864\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each result is also read back, so the new value must be where ProfileString looks.
    EXPECT_EQ(SetProfileString(c.before, "Settings", "sk_id", "12864"), c.after);
    EXPECT_EQ(ProfileString(SetProfileString(c.before, "Settings", "sk_id", "12864"), "Settings",
                            "sk_id", ""),
              "12864");
  }
}

TEST(WriteProfileString, CreatesFolderAndFile) {
  TempDir dir;
  FileError error;
  // Neither folder exists before the first write.
  const std::string path = dir.Path("new/folder/tindral.ini");
  ASSERT_TRUE(WriteProfileString(path, "Settings", "val_comp", "1", &error))
      << CommandLineText(error);
  EXPECT_EQ(TempDir::Read(path), "[Settings]\nval_comp=1\n");
  // Writing the same value again leaves the text unchanged, with no second entry.
  ASSERT_TRUE(WriteProfileString(path, "Settings", "val_comp", "1", &error));
  EXPECT_EQ(TempDir::Read(path), "[Settings]\nval_comp=1\n");
}

}  // namespace
}  // namespace skelvane
