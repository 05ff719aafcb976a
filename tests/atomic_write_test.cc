// WriteFileAtomically on the targets an author's folder may hold: links,
// FIFOs, folders and devices, long names, files with owners and
// attributes, and writes that are killed or cut off by a file size limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/temp_file.h"
#include "temp_dir.h"

namespace skelvane {
namespace {

// Names in `folder` that a write left behind.
std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".skelvane-")) found.push_back(name);
  }
  return found;
}

std::string LinkText(const std::string& path) {
  std::error_code ec;
  return std::filesystem::read_symlink(path, ec).string();
}

class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(AtomicWrite, ReplacesTheFileALinkChainEndsAtAndKeepsTheLinks) {
  struct Link {
    std::string path;  // in the test folder
    std::string text;  // "@/" stands for the test folder's absolute path
  };
  struct Case {
    const char* name;
    std::vector<Link> links;
    std::string final_file;  // where the bytes must land
    bool final_exists;
  } cases[] = {
      {"absolute link", {{"site/page.htm", "@/pages/p.htm"}}, "pages/p.htm", true},
      {"relative link", {{"site/page.htm", "../pages/p.htm"}}, "pages/p.htm", true},
      {"relative link, same folder", {{"site/page.htm", "p2.htm"}}, "site/p2.htm", true},
      {"chain read against each link's folder",
       {{"site/page.htm", "../deep/er/l2"}, {"deep/er/l2", "../../pages/p.htm"}},
       "pages/p.htm", true},
      {"dangling link", {{"site/page.htm", "../pages/new.htm"}}, "pages/new.htm", false},
      {"dangling chain", {{"site/page.htm", "l2"}, {"site/l2", "@/pages/new.htm"}},
       "pages/new.htm", false},
  };
  for (const Case& c : cases) {
    for (const bool relative_call : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (relative_call ? ", path relative to the working folder" : ""));
      TempDir dir;
      for (const char* folder : {"site", "pages", "deep/er"}) {
        std::filesystem::create_directories(dir.Path(folder));
      }
      const std::string final_path = dir.Path(c.final_file);
      if (c.final_exists) {
        dir.Write(c.final_file, "old page");
        ASSERT_EQ(chmod(final_path.c_str(), 0640), 0);
      }
      for (const Link& link : c.links) {
        std::string text = link.text;
        if (text.starts_with("@/")) text = dir.Path(text.substr(2));
        ASSERT_EQ(symlink(text.c_str(), dir.Path(link.path).c_str()), 0);
      }
      FileError error;
      bool written = false;
      if (relative_call) {
        ScopedWorkingFolder in(dir.Path(""));
        written = WriteFileAtomically("site/page.htm", "new page", &error);
      } else {
        written = WriteFileAtomically(dir.Path("site/page.htm"), "new page", &error);
      }
      ASSERT_TRUE(written) << CommandLineText(error);
      EXPECT_EQ(TempDir::Read(final_path), "new page");
      struct stat st {};
      ASSERT_EQ(lstat(final_path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      if (c.final_exists) {
        EXPECT_EQ(st.st_mode & 07777, 0640u);
      }
      for (const Link& link : c.links) {
        std::string text = link.text;
        if (text.starts_with("@/")) text = dir.Path(text.substr(2));
        EXPECT_EQ(LinkText(dir.Path(link.path)), text) << link.path;
      }
      for (const char* folder : {"", "site", "pages", "deep/er"}) {
        EXPECT_EQ(Leftovers(dir.Path(folder)), std::vector<std::string>()) << folder;
      }
    }
  }
}

TEST(AtomicWrite, RefusesWhatIsNotARegularFile) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
  std::filesystem::create_directory(dir.Path("folder"));
  ASSERT_EQ(symlink(dir.Path("folder").c_str(), dir.Path("to-folder").c_str()), 0);
  // A device through a link: the refusal comes before anything is opened.
  ASSERT_EQ(symlink("/dev/null", dir.Path("to-null").c_str()), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = dir.Path("sock");
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, sock_path.c_str(), sock_path.size() + 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(symlink("loop-b", dir.Path("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.Path("loop-b").c_str()), 0);
  dir.Write("file.htm", "page");

  struct Case {
    const char* name;
    std::string path;
    std::string reason;
    mode_t type;  // what must still be there (S_IFMT bits, by lstat)
  } cases[] = {
      {"FIFO", dir.Path("fifo"), kNotRegularFile, S_IFIFO},
      {"folder", dir.Path("folder"), kNotRegularFile, S_IFDIR},
      {"link to a folder", dir.Path("to-folder"), kNotRegularFile, S_IFLNK},
      {"link to a device", dir.Path("to-null"), kNotRegularFile, S_IFLNK},
      {"socket", sock_path, kNotRegularFile, S_IFSOCK},
      {"link loop", dir.Path("loop-a"), "Too many levels of symbolic links", S_IFLNK},
      {"a file taken for a folder", dir.Path("file.htm/x"), "Not a directory", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileError error;
    EXPECT_FALSE(WriteFileAtomically(c.path, "new", &error));
    EXPECT_EQ(error.message, "Cannot create file " + c.path);
    EXPECT_EQ(error.reason, c.reason);
    struct stat st {};
    if (c.type != 0) {
      ASSERT_EQ(lstat(c.path.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
  }
  EXPECT_EQ(LinkText(dir.Path("to-null")), "/dev/null");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path("folder")));
  EXPECT_EQ(TempDir::Read(dir.Path("file.htm")), "page");
  EXPECT_EQ(Leftovers(dir.Path("")), std::vector<std::string>());
  close(sock);
}

TEST(AtomicWrite, NamesUpToTheLongestAllowed) {
  struct Case {
    size_t length;
    const char* reason;  // nullptr: written
  } cases[] = {{249, nullptr}, {250, nullptr}, {254, nullptr}, {255, nullptr},
               {256, "File name too long"}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string path = dir.Path(std::string(c.length - 4, 'n') + ".htm");
    FileError error;
    const bool created = WriteFileAtomically(path, "first", &error);
    EXPECT_EQ(Leftovers(dir.Path("")), std::vector<std::string>());
    if (c.reason != nullptr) {
      EXPECT_FALSE(created);
      EXPECT_EQ(error.reason, c.reason);
      continue;
    }
    ASSERT_TRUE(created) << CommandLineText(error);
    ASSERT_TRUE(WriteFileAtomically(path, "second", &error)) << CommandLineText(error);
    EXPECT_EQ(TempDir::Read(path), "second");
    EXPECT_EQ(Leftovers(dir.Path("")), std::vector<std::string>());
  }
}

TEST(AtomicWrite, KeepsModeAndExtendedAttributes) {
  TempDir dir;
  for (const mode_t mode : {0600, 0640, 0755, 04755}) {
    SCOPED_TRACE(mode);
    const std::string path = dir.Write("page.htm", "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    FileError error;
    ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << CommandLineText(error);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }

  const mode_t saved_mask = umask(027);
  FileError error;
  const bool created = WriteFileAtomically(dir.Path("new.htm"), "new", &error);
  umask(saved_mask);
  ASSERT_TRUE(created);
  struct stat st {};
  ASSERT_EQ(stat(dir.Path("new.htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const std::string path = dir.Write("tagged.htm", "old");
  if (setxattr(path.c_str(), "user.skelvane.origin", "editor", 6, 0) != 0) {
    ASSERT_EQ(errno, ENOTSUP);
    GTEST_SKIP() << "this file system keeps no user.* attributes";
  }
  ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << CommandLineText(error);
  char value[16] = {};
  ASSERT_EQ(getxattr(path.c_str(), "user.skelvane.origin", value, sizeof value), 6);
  EXPECT_EQ(std::string(value), "editor");
}

TEST(AtomicWrite, KeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file another owner to begin with";
  TempDir dir;
  const std::string path = dir.Write("page.htm", "old");
  ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
  ASSERT_EQ(chmod(path.c_str(), 02644), 0);
  FileError error;
  ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << CommandLineText(error);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(st.st_mode & 07777, 02644u);  // the change of owner cleared nothing
}

// A child writes; the parent ends it. Returns the child's wait status.
template <typename Write, typename Kill>
int InChild(Write write, Kill kill) {
  const pid_t pid = fork();
  if (pid == 0) _exit(write());
  kill(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(AtomicWrite, KilledWriteLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.Path("page.htm");
  const std::string big(128u << 20, 'x');
  // The write may finish before the signal lands on a fast disk; then it is
  // tried again.
  bool killed = false;
  for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
    dir.Write("page.htm", "precious");
    const int status = InChild(
        [&] {
          FileError error;
          return WriteFileAtomically(path, big, &error) ? 0 : 1;
        },
        [&](pid_t pid) {
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (Leftovers(dir.Path("")).empty() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
          kill(pid, SIGTERM);
        });
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    if (killed) {
      EXPECT_EQ(TempDir::Read(path), "precious");
    }
    EXPECT_EQ(Leftovers(dir.Path("")), std::vector<std::string>());
  }
  EXPECT_TRUE(killed);
}

// Qt ends the program with exit() when its display goes, while the worker
// thread writes; the temporary file was left beside the page.
TEST(AtomicWrite, ExitWhileAnotherThreadWritesLeavesNoTemporaryFile) {
  struct Case {
    const char* name;
    void (*end)(int);
  } cases[] = {
      {"exit", [](int code) { std::exit(code); }},
      {"quick_exit", [](int code) { std::quick_exit(code); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::fflush(nullptr);  // nothing buffered is written twice
    const int status = InChild(
        [&] {
          std::thread writer([&] {
            TempFile temp(dir.Path("") + "/");
            if (temp.error() != 0) std::_Exit(2);
            for (;;) pause();  // the write never ends
          });
          writer.detach();
          const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (Leftovers(dir.Path("")).empty() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          c.end(Leftovers(dir.Path("")).empty() ? 3 : 1);
          return 4;
        },
        [](pid_t) {});
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Leftovers(dir.Path("")), std::vector<std::string>());
  }
}

TEST(AtomicWrite, FileSizeLimitFailsTheWriteAndSignalsComeBack) {
  TempDir dir;
  const std::string path = dir.Write("page.htm", "precious");
  // The child's exit code says what it saw: 0 all as it should be.
  const int status = InChild(
      [&] {
        signal(SIGXFSZ, SIG_DFL);  // as in a shell under "ulimit -f"
        struct rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        FileError error;
        if (WriteFileAtomically(path, std::string(1000, 'x'), &error)) return 1;
        if (error.reason != "File too large") return 2;
        struct sigaction after {};
        sigaction(SIGXFSZ, nullptr, &after);
        if (after.sa_handler != SIG_DFL) return 3;
        sigaction(SIGTERM, nullptr, &after);
        return after.sa_handler == SIG_DFL ? 0 : 4;
      },
      [](pid_t) {});
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(TempDir::Read(path), "precious");
  EXPECT_EQ(Leftovers(dir.Path("")), std::vector<std::string>());
}

}  // namespace
}  // namespace skelvane
