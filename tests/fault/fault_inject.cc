// Makes chosen system calls fail, for the tests of the write paths. Loaded
// with LD_PRELOAD into skelvane-cli or a test program, it stands in front
// of the C library's functions of the same names.
//
//   SKELVANE_FAULT="RULE[,RULE...]"    RULE: FUNCTION[@TEXT]:N[+]:EFFECT
//
// FUNCTION  open, mkostemp, write, read, fsync, fchmod, fchown, close,
//           rename, flock or fsetxattr.
// @TEXT     only calls on a path holding TEXT (open, mkostemp: the path;
//           rename: either path), or on a descriptor opened on one.
// N, N+     the Nth such call (from 1); with "+", it and every later one.
// EFFECT    an errno name (ENOSPC) or number: the call fails with it
//           (close still closes); "short": write() writes half the bytes;
//           SIGTERM, SIGINT, SIGHUP, SIGKILL: raised in place of the call;
//           then-SIGTERM (open, mkostemp): the call is made, then the
//           signal goes to the process, where a thread that does not hold
//           it back takes it, while the caller waits a moment before it
//           returns, as when a signal from outside lands just then.
//
//   SKELVANE_FAULT="write@.skelvane-:1:short,write@.skelvane-:2:ENOSPC"
//     the temporary file's first write is cut short, the second finds the
//     disk full.
//
// A program that loaded the library may also call
// skelvane_fault_arm(RULES) (look it up with dlsym) to start again with
// new rules and counts, or skelvane_fault_arm(nullptr) to stop.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kMaxRules = 8;
constexpr int kMaxFd = 4096;

struct Rule {
  char function[16];
  char text[128];  // empty: any path or descriptor
  long nth = 0;
  bool and_later = false;
  int error = 0;   // errno to fail with
  int signal = 0;  // or a signal to raise
  bool after = false;  // the signal goes to the process after the call
  bool short_write = false;
  std::atomic<long> seen{0};
  std::array<bool, kMaxFd> marked{};  // descriptors opened on a path holding `text`
};

std::array<Rule, kMaxRules> g_rules;
std::atomic<size_t> g_count{0};

[[noreturn]] void Refuse(std::string_view rule, const char* why) {
  std::fprintf(stderr, "skelvane_fault: rule \"%.*s\": %s\n", static_cast<int>(rule.size()),
               rule.data(), why);
  std::abort();
}

int ErrnoByName(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kNames[] = {
      {"EACCES", EACCES}, {"EPERM", EPERM},   {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
      {"EIO", EIO},       {"EROFS", EROFS},   {"EXDEV", EXDEV},   {"EFBIG", EFBIG},
      {"ENOLCK", ENOLCK}, {"ENOTSUP", ENOTSUP}, {"EMFILE", EMFILE}, {"EINTR", EINTR},
  };
  for (const auto& [n, e] : kNames) {
    if (n == name) return e;
  }
  return std::atoi(std::string(name).c_str());
}

int SignalByName(std::string_view name) {
  if (name == "SIGTERM") return SIGTERM;
  if (name == "SIGINT") return SIGINT;
  if (name == "SIGHUP") return SIGHUP;
  if (name == "SIGKILL") return SIGKILL;
  return 0;
}

void Parse(std::string_view text, Rule* rule) {
  const size_t colon1 = text.find(':');
  const size_t colon2 = colon1 == std::string_view::npos ? colon1 : text.find(':', colon1 + 1);
  if (colon2 == std::string_view::npos) Refuse(text, "wants FUNCTION[@TEXT]:N[+]:EFFECT");
  const std::string_view head = text.substr(0, colon1);
  std::string_view count = text.substr(colon1 + 1, colon2 - colon1 - 1);
  const std::string_view effect = text.substr(colon2 + 1);
  const size_t at = head.find('@');
  const std::string_view function = head.substr(0, at);
  const std::string_view in_path = at == std::string_view::npos ? "" : head.substr(at + 1);
  if (function.size() >= sizeof rule->function || in_path.size() >= sizeof rule->text) {
    Refuse(text, "name too long");
  }
  *std::copy(function.begin(), function.end(), rule->function) = '\0';
  *std::copy(in_path.begin(), in_path.end(), rule->text) = '\0';
  rule->and_later = count.ends_with('+');
  if (rule->and_later) count.remove_suffix(1);
  rule->nth = std::atol(std::string(count).c_str());
  rule->short_write = effect == "short";
  rule->after = effect.starts_with("then-");
  rule->signal = SignalByName(rule->after ? effect.substr(5) : effect);
  rule->error = rule->short_write || rule->signal != 0 ? 0 : ErrnoByName(effect);
  if (rule->nth < 1) Refuse(text, "N counts from 1");
  if (!rule->short_write && rule->signal == 0 && rule->error <= 0) Refuse(text, "unknown effect");
  rule->seen = 0;
  rule->marked.fill(false);
}

bool Holds(const char* path, const char* text) {
  return path != nullptr && std::strstr(path, text) != nullptr;
}

// The rule that fires for this call, if any; counts the call for every
// rule it matches.
Rule* Fire(std::string_view function, const char* path, int fd, const char* other_path = nullptr) {
  Rule* firing = nullptr;
  const size_t count = g_count.load();
  for (size_t i = 0; i < count; ++i) {
    Rule& rule = g_rules[i];
    if (rule.function != function) continue;
    if (rule.text[0] != '\0') {
      const bool on_fd = fd >= 0 && fd < kMaxFd && rule.marked[static_cast<size_t>(fd)];
      if (!on_fd && !Holds(path, rule.text) && !Holds(other_path, rule.text)) continue;
    }
    const long seen = ++rule.seen;
    if (firing == nullptr && (seen == rule.nth || (rule.and_later && seen > rule.nth))) {
      firing = &rule;
    }
  }
  return firing;
}

void Mark(int fd, const char* path) {
  if (fd < 0 || fd >= kMaxFd) return;
  const size_t count = g_count.load();
  for (size_t i = 0; i < count; ++i) {
    Rule& rule = g_rules[i];
    rule.marked[static_cast<size_t>(fd)] = rule.text[0] != '\0' && Holds(path, rule.text);
  }
}

// Raises the rule's signal, or fails the call with its errno. True when
// the call must not go on.
bool Strike(Rule* rule) {
  if (rule == nullptr || rule->short_write || rule->after) return false;
  if (rule->signal != 0) {
    ::raise(rule->signal);
    return false;  // a handled signal lets the call go on
  }
  errno = rule->error;
  return true;
}

// The signal of a then- rule, once the call is made.
void StrikeAfter(Rule* rule) {
  if (rule == nullptr || !rule->after) return;
  const int saved_errno = errno;
  ::kill(::getpid(), rule->signal);
  ::usleep(300 * 1000);
  errno = saved_errno;
}

template <typename F>
F Real(const char* name) {
  void* f = dlsym(RTLD_NEXT, name);
  if (f == nullptr) {
    std::fprintf(stderr, "skelvane_fault: no %s to stand in front of\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(f);
}


}  // namespace

extern "C" {

__attribute__((visibility("default"))) void skelvane_fault_arm(const char* rules) {
  g_count = 0;
  if (rules == nullptr) return;
  std::string_view text(rules);
  size_t count = 0;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    if (count == kMaxRules) Refuse(text, "too many rules");
    Parse(text.substr(0, comma), &g_rules[count++]);
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
  }
  g_count = count;
}

int open(const char* path, int flags, ...) {
  // open and open64 are one function in a 64-bit C library.
  using OpenFn = int (*)(const char*, int, ...);
  static const OpenFn real = Real<OpenFn>("open");
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  Rule* rule = Fire("open", path, -1);
  if (Strike(rule)) return -1;
  const int fd = real(path, flags, mode);
  Mark(fd, path);
  StrikeAfter(rule);
  return fd;
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int mkostemp(char* templ, int flags) {
  static const auto real = Real<int (*)(char*, int)>("mkostemp");
  Rule* rule = Fire("mkostemp", templ, -1);
  if (Strike(rule)) return -1;
  const int fd = real(templ, flags);
  Mark(fd, templ);
  StrikeAfter(rule);
  return fd;
}

ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  Rule* rule = Fire("write", nullptr, fd);
  if (Strike(rule)) return -1;
  if (rule != nullptr && rule->short_write && size > 1) size /= 2;
  return real(fd, buffer, size);
}

ssize_t read(int fd, void* buffer, size_t size) {
  static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  if (Strike(Fire("read", nullptr, fd))) return -1;
  return real(fd, buffer, size);
}

int fsync(int fd) {
  static const auto real = Real<int (*)(int)>("fsync");
  if (Strike(Fire("fsync", nullptr, fd))) return -1;
  return real(fd);
}

int fchmod(int fd, mode_t mode) {
  static const auto real = Real<int (*)(int, mode_t)>("fchmod");
  if (Strike(Fire("fchmod", nullptr, fd))) return -1;
  return real(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  static const auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
  if (Strike(Fire("fchown", nullptr, fd))) return -1;
  return real(fd, owner, group);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  static const auto real = Real<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
  if (Strike(Fire("fsetxattr", nullptr, fd))) return -1;
  return real(fd, name, value, size, flags);
}

int flock(int fd, int operation) {
  static const auto real = Real<int (*)(int, int)>("flock");
  if (Strike(Fire("flock", nullptr, fd))) return -1;
  return real(fd, operation);
}

int close(int fd) {
  static const auto real = Real<int (*)(int)>("close");
  Rule* rule = Fire("close", nullptr, fd);
  Mark(fd, nullptr);
  const int result = real(fd);
  // A failed close has still closed the descriptor, as on Linux.
  if (Strike(rule)) return -1;
  return result;
}

int rename(const char* from, const char* to) {
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  if (Strike(Fire("rename", from, -1, to))) return -1;
  return real(from, to);
}

}  // extern "C"

namespace {

// Set up after the rules above (objects of one file are built in order).
const bool g_armed_from_environment = [] {
  const char* rules = std::getenv("SKELVANE_FAULT");
  if (rules != nullptr && *rules != '\0') skelvane_fault_arm(rules);
  return true;
}();

}  // namespace
