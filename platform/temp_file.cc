#include "platform/temp_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace skelvane {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignals = std::size(kCleanupSignals);
constexpr char kTempName[] = ".skelvane-";
constexpr size_t kRandomChars = 6;
constexpr int kTries = 100;

std::mutex g_one_at_a_time;

// What the handlers remove, when the process ends by a signal taken on any
// thread or by exit(). The name is recorded before the file is made;
// g_path_live is set only while a file of that name made here exists.
// g_making is set while the file is being made: a handler on another thread
// waits for it, so that it removes a file made just then and never one of
// another program's that happened to have the name. Once the process is
// ending (g_ending), no file is made any more.
char g_path[PATH_MAX];
std::atomic<int> g_path_live{0};
std::atomic<int> g_making{0};
std::atomic<int> g_ending{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in signal handlers");

struct sigaction g_saved[kSignals];
bool g_installed[kSignals];
struct sigaction g_saved_xfsz;

// Only async-signal-safe calls in here.
void RemoveTemp() {
  g_ending = 1;
  // A file system that hangs must not keep the process from ending.
  for (int waited_ms = 0; g_making && waited_ms < 2000; ++waited_ms) {
    const struct timespec ms = {0, 1000 * 1000};
    ::nanosleep(&ms, nullptr);
  }
  if (g_path_live) ::unlink(g_path);
}

extern "C" void RemoveTempAndDie(int signal_number) {
  RemoveTemp();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// Qt ends the program with exit() when its display goes away, while a
// worker thread may be writing.
extern "C" void RemoveTempAtExit() { RemoveTemp(); }

// Six characters of [A-Za-z0-9] for the name.
void RandomName(char* out) {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandomChars];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                        (static_cast<unsigned long>(::getpid()) << 20) ^
                        static_cast<unsigned long>(now.tv_sec);
    for (unsigned char& b : bytes) {
      mix = mix * 6364136223846793005UL + 1442695040888963407UL;
      b = static_cast<unsigned char>(mix >> 33);
    }
  }
  for (size_t i = 0; i < kRandomChars; ++i) out[i] = kChars[bytes[i] % (sizeof kChars - 1)];
  out[kRandomChars] = '\0';
}

template <typename Step>
int WithSignalsHeld(Step step) {
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (int s : kCleanupSignals) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  const int result = step();
  const int saved_errno = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = saved_errno;
  return result;
}

void InstallHandlers() {
  static const bool at_exit = [] {
    std::atexit(RemoveTempAtExit);
    std::at_quick_exit(RemoveTempAtExit);
    return true;
  }();
  (void)at_exit;
  struct sigaction action {};
  action.sa_handler = RemoveTempAndDie;
  sigemptyset(&action.sa_mask);
  for (int s : kCleanupSignals) sigaddset(&action.sa_mask, s);
  for (size_t i = 0; i < kSignals; ++i) {
    g_installed[i] = false;
    struct sigaction current {};
    // A signal the program ignores or handles itself does not end it
    // half-way, so the write finishes or fails and cleans up on its own.
    if (::sigaction(kCleanupSignals[i], nullptr, &current) == 0 &&
        !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL) {
      g_installed[i] = ::sigaction(kCleanupSignals[i], &action, &g_saved[i]) == 0;
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &g_saved_xfsz);
}

void RestoreHandlers() {
  ::sigaction(SIGXFSZ, &g_saved_xfsz, nullptr);
  for (size_t i = 0; i < kSignals; ++i) {
    if (g_installed[i]) ::sigaction(kCleanupSignals[i], &g_saved[i], nullptr);
  }
}

}  // namespace

TempFile::TempFile(const std::string& folder) : one_at_a_time_(g_one_at_a_time) {
  InstallHandlers();
  const std::string prefix = folder + kTempName;
  if (prefix.size() + kRandomChars >= sizeof g_path) {
    error_ = ENAMETOOLONG;
    return;
  }
  for (int attempt = 0; attempt < kTries && fd_ < 0; ++attempt) {
    fd_ = WithSignalsHeld([&prefix] {
      g_making = 1;
      std::memcpy(g_path, prefix.data(), prefix.size());
      RandomName(g_path + prefix.size());
      int fd = -1;
      if (g_ending) {
        errno = ECANCELED;
      } else {
        fd = ::open(g_path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) g_path_live = 1;
      }
      const int saved_errno = errno;
      g_making = 0;
      errno = saved_errno;
      return fd;
    });
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) error_ = errno;
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (g_path_live) {
    (void)WithSignalsHeld([] {
      ::unlink(g_path);
      g_path_live = 0;
      return 0;
    });
  }
  RestoreHandlers();
}

int TempFile::Close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

int TempFile::RenameOver(const std::string& target) {
  return WithSignalsHeld([&target] {
    // A signal taken on another thread has begun to end the process: the
    // old file stays as it was.
    if (g_ending) return ECANCELED;
    if (::rename(g_path, target.c_str()) != 0) return errno;
    g_path_live = 0;
    return 0;
  });
}

}  // namespace skelvane
