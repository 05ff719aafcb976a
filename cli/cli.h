// skelvane-cli: the page engine for scripts and batches.
#pragma once

#include <string>
#include <vector>

namespace skelvane {

struct CliOutput {
  std::string out;  // bytes for stdout
  std::string err;  // text for stderr
};

// Runs one command line (without the program name). Returns the exit code:
// 0 done, 1 a failure the wizard would show (no form, no head or body, a
// rule that cannot be stored, a file that cannot be opened or written),
// 2 wrong usage or a refused argument.
[[nodiscard]] int RunCli(const std::vector<std::string>& args, CliOutput* output);

}  // namespace skelvane
