/*
 * Turns $BROWSER into a command line and starts it with posix_spawnp, searched along PATH, in a
 * session of its own with a clean signal state and standard input and output on /dev/null. A
 * detached thread waits for the child so that it leaves no zombie.
 */
#include "cli/browser_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace skelvane {

std::vector<std::string> BrowserCommand(const char* browser, const std::string& url) {
  std::string first = browser ? browser : "";
  // Keeps only the text before the first ':'; with no ':' the whole value stays.
  first = first.substr(0, first.find(':'));
  std::vector<std::string> words;
  bool placed = false;
  size_t at = 0;
  while (at < first.size()) {
    const size_t blank = first.find_first_of(" \t", at);
    std::string word = first.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    at = blank == std::string::npos ? first.size() : blank + 1;
    if (word.empty()) continue;
    for (size_t p; (p = word.find("%s")) != std::string::npos;) {
      word.replace(p, 2, url);
      placed = true;
    }
    words.push_back(std::move(word));
  }
  // An unset, empty or all-blank $BROWSER leaves no words, so xdg-open is used.
  if (words.empty()) words.push_back("xdg-open");
  if (!placed) words.push_back(url);
  return words;
}

std::optional<std::string> StartBrowser(const std::string& url) {
  const std::vector<std::string> words = BrowserCommand(std::getenv("BROWSER"), url);
  std::vector<char*> argv;
  // exec-style calls take char*. The strings in words outlive the spawn call, and the spawned
  // program gets its own copies.
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
  // An empty signal mask and default dispositions, so the browser does not inherit signals that
  // skelvane-cli blocks or ignores.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], &files, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) return "cannot start " + words[0] + ": " + std::strerror(error);
  // Retries waitpid when it is interrupted by a signal; the thread ends once the child is reaped.
  std::thread([child] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return std::nullopt;
}

}  // namespace skelvane
