// Runs a program the way a shell would, with extra environment, an optional
// file size limit and the signals at their defaults, and keeps what it
// printed and how it ended.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace skelvane {

struct ProgramRun {
  int status = 0;  // as waitpid gives it
  std::string out;
  std::string err;

  bool Exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
  bool KilledBy(int signal_number) const {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
  }
};

struct ProgramOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  std::optional<rlim_t> file_size_limit;                 // RLIMIT_FSIZE in bytes
};

// `argv[0]` is the program's path. The output comes through pipes, which
// neither a file size limit nor the folders a test watches see.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
  int out_pipe[2];
  int err_pipe[2];
  ProgramRun run;
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes";
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.file_size_limit) {
      struct rlimit limit {};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = *options.file_size_limit;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  for (int open_pipes = 2; open_pipes > 0 && poll(fds, 2, -1) > 0;) {
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  if (pid < 0 || waitpid(pid, &run.status, 0) != pid) ADD_FAILURE() << "cannot run " << argv[0];
  return run;
}

}  // namespace skelvane
