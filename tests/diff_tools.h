// GNU diff and GNU patch, run on files in a temporary folder, to hold a
// made diff against. Many pages go through one run of each: starting
// programs is what takes the time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "output/page_change.h"
#include "output/page_diff.h"
#include "temp_dir.h"

namespace skelvane {

struct PagePair {
  std::string original;
  std::string result;
};

struct PageHunks {
  std::string original;
  std::string hunks;  // "" for none
};

// Page i's file name; the names sort in page order.
inline std::string PageFile(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "p%06zu.htm", i);
  return name;
}

inline int Run(const std::string& cmd) {
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What "diff -u" prints for each pair from its first hunk on (its header
// lines carry times); "" for a pair without differences.
inline std::vector<std::string> GnuDiffHunks(const TempDir& dir, const std::vector<PagePair>& pairs) {
  std::filesystem::create_directories(dir.Path("old"));
  std::filesystem::create_directories(dir.Path("new"));
  for (size_t i = 0; i < pairs.size(); ++i) {
    dir.Write("old/" + PageFile(i), pairs[i].original);
    dir.Write("new/" + PageFile(i), pairs[i].result);
  }
  const std::string cmd = "cd " + dir.Path("") + " && diff -a -u -r old new >gnu.diff";
  EXPECT_LE(Run(cmd), 1) << cmd;
  const std::string out = TempDir::Read(dir.Path("gnu.diff"));
  std::vector<std::string> hunks(pairs.size());
  // Each file's part begins with a line "diff -a -u -r old/NAME new/NAME";
  // no line of a hunk begins with "diff".
  for (size_t at = 0; at < out.size();) {
    const size_t name = out.find(" old/p", at) + 6;
    const size_t i = std::stoul(out.substr(name, 6));
    const size_t first = out.find("\n@@ ", at) + 1;
    size_t next = out.find("\ndiff ", first);
    next = next == std::string::npos ? out.size() : next + 1;
    hunks.at(i) = out.substr(first, next - first);
    at = next;
  }
  return hunks;
}

// The hunks of a made diff, after checking its two header lines.
inline std::string Hunks(std::string_view diff, std::string_view old_name,
                         std::string_view new_name) {
  const std::string header = "--- " + std::string(old_name) + "\n+++ " + std::string(new_name) + "\n";
  if (diff.empty()) return "";
  EXPECT_TRUE(diff.starts_with(header)) << diff.substr(0, 200);
  return std::string(diff.substr(header.size()));
}

// Each original patched with its hunks, hunks placed exactly where they
// say: no fuzz, no offset.
inline std::vector<std::string> Patched(const TempDir& dir, const std::vector<PageHunks>& pages) {
  std::filesystem::create_directories(dir.Path("patch"));
  std::string diff;
  for (size_t i = 0; i < pages.size(); ++i) {
    dir.Write("patch/" + PageFile(i), pages[i].original);
    if (pages[i].hunks.empty()) continue;
    diff += "--- " + PageFile(i) + "\n+++ " + PageFile(i) + "\n" + pages[i].hunks;
  }
  dir.Write("all.diff", diff);
  const std::string cmd = "cd " + dir.Path("patch") +
                          " && patch --binary --batch --fuzz=0 --no-backup-if-mismatch <../all.diff"
                          " >../patch.log 2>&1";
  const int code = diff.empty() ? 0 : Run(cmd);
  const std::string said = TempDir::Read(dir.Path("patch.log"));
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(said.find("offset"), std::string::npos) << said;
  EXPECT_EQ(said.find("fuzz"), std::string::npos) << said;
  std::vector<std::string> patched;
  for (size_t i = 0; i < pages.size(); ++i) {
    patched.push_back(TempDir::Read(dir.Path("patch/" + PageFile(i))));
  }
  return patched;
}

struct ChangedPage {
  std::string name;  // for messages
  std::string original;
  std::string result;
  std::vector<PageChange> changes;
};

// Diffs made from the change lists: patch turns each original into its
// result, and, with `like_diff`, the hunks are diff's own.
inline void ExpectDiffsPatchBack(const std::vector<ChangedPage>& pages, bool like_diff) {
  TempDir dir;
  std::vector<PagePair> pairs;
  std::vector<PageHunks> made;
  for (const ChangedPage& page : pages) {
    pairs.push_back({page.original, page.result});
    const std::string diff =
        UnifiedDiff(page.original, page.result, page.changes, "old.htm", "new.htm");
    made.push_back({page.original, Hunks(diff, "old.htm", "new.htm")});
  }
  const std::vector<std::string> patched = Patched(dir, made);
  const std::vector<std::string> gnu = like_diff ? GnuDiffHunks(dir, pairs) : patched;
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i].name);
    EXPECT_TRUE(patched[i] == pages[i].result) << "patched differs; hunks:\n" << made[i].hunks;
    if (like_diff) {
      EXPECT_EQ(made[i].hunks, gnu[i]);
    }
  }
}

}  // namespace skelvane
