// Profile files as they are found on disk: byte-order marks, pasted values
// with line breaks, files that cannot be read, and two programs updating
// one file at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/profile.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

// The UTF-8 byte-order mark.
constexpr char kMark[] = "\xEF\xBB\xBF";

TEST(ProfileText, ValueEndsAtItsFirstLineBreak) {
  // Two sections, so a pasted line break that reached the file would show up as a new line or
  // section.
  const std::string before = "[Settings]\nsk_id=1\n[Other]\na=1\n";
  struct Case {
    const char* name;
    std::string value;
    std::string stored;
  } cases[] = {
      {"LF", "23456\n[Copied]", "23456"},
      {"CRLF", "23456\r\n[Copied]\r\nb=2", "23456"},
      {"lone CR", "23456\r[Copied]", "23456"},
      {"break first", "\n[Other]\na=2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the value up to its first CR or LF is stored; a break at the very start stores an empty
    // value.
    const std::string after = SetProfileString(before, "Settings", "sk_id", c.value);
    EXPECT_EQ(after, "[Settings]\nsk_id=" + c.stored + "\n[Other]\na=1\n");
    // [Other]'s key keeps its value, so no pasted "[Other]" line took over.
    EXPECT_EQ(ProfileString(after, "Other", "a", ""), "1");
  }
}

TEST(ProfileText, ByteOrderMarkIsPassedOverAndKept) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"key replaced in place", std::string(kMark) + "[Settings]\r\nsk_id=5\r\n",
       std::string(kMark) + "[Settings]\r\nsk_id=7\r\n"},
      {"key added to the first section", std::string(kMark) + "[settings]\nmain dir=/a/\n",
       std::string(kMark) + "[settings]\nmain dir=/a/\nsk_id=7\n"},
      {"mark alone", kMark, std::string(kMark) + "[Settings]\nsk_id=7\n"},
      {"mark not at the start is text", "x\n" + std::string(kMark) + "[Settings]\nsk_id=5\n",
       "x\n" + std::string(kMark) + "[Settings]\nsk_id=5\n[Settings]\nsk_id=7\n"},
  };
  // A mark at the start is skipped when sections are found and is kept in the output. A mark after
  // the first line is text, so the [Settings] behind it is not found and a new section is
  // appended.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetProfileString(c.before, "Settings", "sk_id", "7"), c.after);
    EXPECT_EQ(ProfileString(c.after, "Settings", "sk_id", ""), "7");
  }
  TempDir dir;
  // On disk, the mark and CRLF ends are kept through a read and a write.
  const std::string path = dir.Write("tindral.ini", std::string(kMark) + "[Settings]\r\nval_comp=0\r\n");
  EXPECT_EQ(ReadProfileString(path, "Settings", "val_comp", "?"), "0");
  FileError error;
  ASSERT_TRUE(WriteProfileString(path, "Settings", "val_comp", "1", &error));
  EXPECT_EQ(TempDir::Read(path), std::string(kMark) + "[Settings]\r\nval_comp=1\r\n");
}

TEST(ProfileFile, PastedValueStaysInItsSection) {
  TempDir dir;
  const std::string path = dir.Write("skelvane.ini", "[Settings]\nsk_id=1\n[Other]\na=1\n");
  FileError error;
  // Through the file interface as well, the pasted value stops at its line break.
  ASSERT_TRUE(WriteProfileString(path, "Settings", "sk_id", "23456\n[Copied]", &error));
  EXPECT_EQ(TempDir::Read(path), "[Settings]\nsk_id=23456\n[Other]\na=1\n");
}

TEST(ProfileFile, FolderInThePlaceOfTheFileIsLeftAlone) {
  TempDir dir;
  const std::string path = dir.Path("skelvane.ini");
  // A folder with something inside stands where the file should be.
  std::filesystem::create_directories(path + "/inside");
  FileError error;
  EXPECT_FALSE(WriteProfileString(path, "Settings", "sk_id", "1", &error));
  // Refused as not a regular file, and the folder and its content stay.
  EXPECT_EQ(CommandLineText(error), "Cannot open file " + path + ": " + kNotRegularFile);
  EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
}

TEST(ProfileFile, UnreadableFileIsNeverOverwritten) {
  // Root can read a file of mode 0200, so the refusal could not be seen.
  if (geteuid() == 0) {
    GTEST_SKIP() << "root reads every file; fault_tests makes the open fail instead";
  }
  TempDir dir;
  const std::string path = dir.Write("skelvane.ini", "[Settings]\nsk_id=23456\n");
  // Mode 0200 lets the owner write but not read, so the write cannot keep the file's other keys
  // and must fail.
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  FileError error;
  EXPECT_FALSE(WriteProfileString(path, "Settings", "main dir", "/opt/", &error));
  EXPECT_EQ(CommandLineText(error), "Cannot open file " + path + ": Permission denied");
  // Read access is given back only to check the content.
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(TempDir::Read(path), "[Settings]\nsk_id=23456\n");
}

// Two programs setting different keys of one file at the same time: with
// no lock each rename would drop keys the other had just written.
TEST(ProfileFile, TwoProgramsAtOnceLoseNoKey) {
  // The file starts with a comment line and one key, which must survive both writers.
  TempDir dir;
  const std::string path = dir.Write("skelvane.ini", "; mine\n[Settings]\nsk_id=23456\n");
  constexpr int kKeys = 60;
  // Two children each write 60 keys of their own, "p0_0" to "p1_59", with one call per key.
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    if (children[child] == 0) {
      for (int k = 0; k < kKeys; ++k) {
        FileError error;
        const std::string key = "p" + std::to_string(child) + "_" + std::to_string(k);
        // A failed write ends the child with status 1, which the parent reports.
        if (!WriteProfileString(path, "Settings", key, std::to_string(k), &error)) _exit(1);
      }
      _exit(0);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string text = TempDir::Read(path);
  EXPECT_TRUE(text.starts_with("; mine\n[Settings]\nsk_id=23456\n"));
  int missing = 0;
  for (int child = 0; child < 2; ++child) {
    for (int k = 0; k < kKeys; ++k) {
      const std::string key = "p" + std::to_string(child) + "_" + std::to_string(k);
      // Each key must read back with its own number; a mismatch adds 1.
      missing += ProfileString(text, "Settings", key, "") != std::to_string(k);
    }
  }
  EXPECT_EQ(missing, 0);
  // Only the profile file may be left in the folder, with no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")), {}), 1);
}

}  // namespace
}  // namespace skelvane
