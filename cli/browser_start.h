// Starting the user's web browser on an address (skelvane-cli try --open).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace skelvane {

// The command line that opens `url`: the first of $BROWSER's commands
// (separated by ":"), split at blanks, "%s" in a word standing for the
// address and else the address after the words; xdg-open when `browser`
// (the variable's value) is unset or blank.
//   (nullptr, u)            -> {"xdg-open", u}
//   ("firefox:chromium", u) -> {"firefox", u}
//   ("lynx -dump %s", u)    -> {"lynx", "-dump", u}
[[nodiscard]] std::vector<std::string> BrowserCommand(const char* browser, const std::string& url);

// Starts BrowserCommand(getenv("BROWSER"), url) found along PATH, in a
// session of its own (an interrupt of skelvane-cli leaves it open), with
// default signal handling, standard input and output on /dev/null
// (standard output carries try's JSON lines) and standard error shared,
// where a browser that fails later says why. The child is reaped when it
// ends. Nothing when it started, else why not:
//   "cannot start xdg-open: No such file or directory".
[[nodiscard]] std::optional<std::string> StartBrowser(const std::string& url);

}  // namespace skelvane
