#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

bool WriteAll(std::FILE* stream, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  skelvane::CliOutput output;
  int code = skelvane::RunCli(args, &output);
  if (!WriteAll(stdout, output.out)) {
    std::fputs("skelvane-cli: cannot write to standard output\n", stderr);
    return 1;
  }
  std::fputs(output.err.c_str(), stderr);
  return code;
}
