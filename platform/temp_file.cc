#include "platform/temp_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace skelvane {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignals = std::size(kCleanupSignals);
constexpr char kTempName[] = ".skelvane-XXXXXX";

std::mutex g_one_at_a_time;

// What the handler removes. g_path_live is set only while a file of that
// name exists; both change with the cleanup signals held back.
char g_path[PATH_MAX];
volatile sig_atomic_t g_path_live = 0;

struct sigaction g_saved[kSignals];
bool g_installed[kSignals];
struct sigaction g_saved_xfsz;

// Only async-signal-safe calls in here.
extern "C" void RemoveTempAndDie(int signal_number) {
  if (g_path_live) ::unlink(g_path);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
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
  const std::string name = folder + kTempName;
  if (name.size() >= sizeof g_path) {
    error_ = ENAMETOOLONG;
    return;
  }
  std::memcpy(g_path, name.c_str(), name.size() + 1);
  fd_ = WithSignalsHeld([] {
    const int fd = ::mkostemp(g_path, O_CLOEXEC);
    if (fd >= 0) g_path_live = 1;
    return fd;
  });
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
    if (::rename(g_path, target.c_str()) != 0) return errno;
    g_path_live = 0;
    return 0;
  });
}

}  // namespace skelvane
