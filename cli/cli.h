// skelvane-cli: the page engine for scripts and batches.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace skelvane {

struct CliOutput {
  std::string out;  // bytes for stdout
  std::string err;  // text for stderr, every line "skelvane-cli: ..." or the help hint
};

// What a run takes from the process around it; tests give their own.
struct CliContext {
  // Reads standard input to its end into *bytes: 0, or the errno of the
  // read that failed. PAGE "-" comes from here.
  std::function<int(std::string* bytes)> read_input;
  // The running program's file, symlinks resolved ("/usr/lib/skelvane/
  // skelvane-cli"); the template installed beside it is the last resort.
  // "" when unknown.
  std::string program_path;
  // Takes each message for standard error as it comes, one or more whole
  // lines, so that a batch tells a failed page before it goes on. Unset:
  // the messages are kept in CliOutput::err.
  std::function<void(const std::string& text)> tell;
};

// Standard input (file descriptor 0) and /proc/self/exe; no `tell`.
[[nodiscard]] CliContext ProcessContext();

// Runs one command line (without the program name). Returns the exit code:
// 0 done, 1 a failure the wizard would show (no form, no head or body, a
// rule that cannot be stored, a file that cannot be opened or written; with
// --in-place, any page that failed), 2 wrong usage or a refused argument.
[[nodiscard]] int RunCli(const std::vector<std::string>& args, const CliContext& context,
                         CliOutput* output);

// The same in the process's own context.
[[nodiscard]] int RunCli(const std::vector<std::string>& args, CliOutput* output);

}  // namespace skelvane
