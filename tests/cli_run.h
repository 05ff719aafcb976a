// Running skelvane-cli in tests: in this process through RunCli, or as a
// program through the shell.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "temp_dir.h"

namespace skelvane {

struct CliRun {
  int code;
  std::string out;
  std::string err;
};

inline CliRun Cli(std::vector<std::string> args) {
  CliOutput output;
  int code = RunCli(args, &output);
  return {code, output.out, output.err};
}

inline CliRun Cli(std::vector<std::string> args, const CliContext& context) {
  CliOutput output;
  int code = RunCli(args, context, &output);
  return {code, output.out, output.err};
}

// A context whose standard input holds `input`, and whose program file
// is `program_path`.
inline CliContext ContextWith(std::string input, std::string program_path = "") {
  CliContext context;
  context.read_input = [input](std::string* bytes) {
    *bytes = input;
    return 0;
  };
  context.program_path = std::move(program_path);
  return context;
}

inline const std::string kTryHelp = "Try 'skelvane-cli --help'.\n";

// Points the profile folder elsewhere for as long as it lives.
class ScopedProfileDir {
 public:
  explicit ScopedProfileDir(const std::string& dir) {
    if (const char* saved = std::getenv("SKELVANE_PROFILE_DIR")) saved_ = saved;
    setenv("SKELVANE_PROFILE_DIR", dir.c_str(), 1);
  }
  ~ScopedProfileDir() {
    if (saved_) setenv("SKELVANE_PROFILE_DIR", saved_->c_str(), 1);
    else unsetenv("SKELVANE_PROFILE_DIR");
  }

 private:
  std::optional<std::string> saved_;
};

// Runs a shell command line with the program's output sent to files of
// `dir`.
inline CliRun Shell(const TempDir& dir, const std::string& command) {
  const std::string cmd = "(" + command + ") >" + dir.Path("stdout") + " 2>" + dir.Path("stderr");
  const int status = std::system(cmd.c_str());
  return CliRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::Read(dir.Path("stdout")),
                TempDir::Read(dir.Path("stderr"))};
}

// `text` quoted for the shell.
inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace skelvane
