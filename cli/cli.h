// skelvane-cli: the page engine for scripts and batches.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace skelvane {

class StandIn;  // standin/stand_in.h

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
  // Takes bytes for standard output as they come (try's JSON lines, each
  // whole); false when they could not be written. Unset: they are kept in
  // CliOutput::out.
  std::function<bool(const std::string& bytes)> write_out;
  // try: serves `stand_in` on 127.0.0.1 at `port` (0: any free port),
  // calling `listening` with the port once connections are taken, until
  // the process is told to stop (SIGINT, SIGTERM). Nothing when it served
  // and stopped so, else why it could not listen ("Address already in
  // use"). Unset: try cannot serve.
  std::function<std::optional<std::string>(const StandIn& stand_in, int port,
                                           const std::function<void(int port)>& listening)>
      serve;
  // try --open: starts the user's browser on `url`; nothing when it
  // started, else why not.
  std::function<std::optional<std::string>(const std::string& url)> open_browser;
};

// Standard input (file descriptor 0), /proc/self/exe and the browser
// started as StartBrowser (cli/browser_start.h) starts it; no `tell`,
// `write_out` or `serve`.
[[nodiscard]] CliContext ProcessContext();

// Runs one command line (without the program name). Returns the exit code:
// 0 done, 1 a failure the wizard would show (no form, no head or body, a
// rule that cannot be stored, a file that cannot be opened or written; with
// --in-place, any page that failed; for try, a port it cannot listen on),
// 2 wrong usage or a refused argument.
[[nodiscard]] int RunCli(const std::vector<std::string>& args, const CliContext& context,
                         CliOutput* output);

// The same in the process's own context.
[[nodiscard]] int RunCli(const std::vector<std::string>& args, CliOutput* output);

}  // namespace skelvane
