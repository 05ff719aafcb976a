// Permission tests that hold for root too: root may write any file, so
// the code under test runs in a child process that has dropped to the
// unprivileged user nobody; any other user runs it as itself.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace skelvane {

inline constexpr uid_t kNobody = 65534;

// Makes `dir` and everything in it the test user's, so that the child can
// reach and change what the test put there.
inline void GiveToTestUser(const TempDir& dir) {
  if (geteuid() != 0) return;
  const std::filesystem::path root = dir.Path("");
  ASSERT_EQ(lchown(root.c_str(), kNobody, kNobody), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
}

// In the child: drops root's power, for good.
inline bool DropToTestUser() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Runs `body` in a child process as the test user and gives back what it
// returned; "child failed" when the child could not drop root or died.
inline std::string AsTestUser(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string said = DropToTestUser() ? body() : "cannot drop root";
    const char* at = said.data();
    for (size_t left = said.size(); left > 0;) {
      const ssize_t n = write(fds[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "child failed";
}

}  // namespace skelvane
