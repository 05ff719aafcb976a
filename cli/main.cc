/*
 * Runs skelvane-cli: RunCli gets the arguments after the program name and a process context whose
 * messages go, flushed, to standard error and whose streamed lines go to standard output. The
 * output RunCli collects is written last, and if that write fails the exit status becomes 1
 * whatever RunCli returned.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/http_stand_in.h"

namespace {

// 0, or the errno of the write that failed.
int WriteAll(std::FILE* stream, const std::string& bytes) {
  // Cleared first, so a failure that leaves errno unset reports EIO, not a stale value.
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
      std::fflush(stream) == 0) {
    return 0;
  }
  return errno != 0 ? errno : EIO;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  skelvane::CliOutput output;
  skelvane::CliContext context = skelvane::ProcessContext();
  context.tell = [](const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  };
  // try's lines go out as they come, each flushed whole.
  context.write_out = [](const std::string& bytes) { return WriteAll(stdout, bytes) == 0; };
  context.serve = skelvane::ServeOverHttp;
  int code = skelvane::RunCli(args, context, &output);
  if (const int error_number = WriteAll(stdout, output.out)) {
    std::fprintf(stderr, "skelvane-cli: Cannot write standard output: %s\n",
                 std::strerror(error_number));
    code = 1;
  }
  return code;
}
