// skelvane-cli's command line. The options stand in one table (args.cc),
// one row each: spellings, what the option sets (and so its kind), the
// commands it goes with and its lines of --help. The parser, the check that
// an option goes with the command and the help all read that table, so an
// option is added in one row.
//
// Example: {"build", "page.htm", "--account=23456", "--form-number", "02",
// "-onew.htm"} gives command kBuild, pages {"page.htm"}, account "23456",
// form_number 2 and out_path "new.htm"; {"forms", "page.htm", "--display"}
// gives "--display does not go with forms"; {"try", "page.htm", "--port",
// "8080", "--open"} gives command kTry, port 8080 and open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

enum class Command { kForms, kFields, kRules, kBuild, kSetProgramFolder, kTry };

// A PAGE or an OUT of "-" is a standard stream.
inline constexpr std::string_view kStandardStream = "-";

struct Args {
  Command command = Command::kForms;
  std::string command_name;
  std::vector<std::string> pages;  // set-program-folder: the folder
  std::optional<int> select;
  bool display = false;
  bool json = false;
  std::optional<std::string> account;
  std::optional<int> form_number;
  bool embedded = false;
  std::vector<std::string> rules;
  bool rules_given = false;  // some --rule, so the page's own rules are not used
  bool no_rules = false;
  std::optional<std::string> template_path;
  std::optional<std::string> out_path;
  bool in_place = false;
  bool diff = false;
  bool script_before_form = false;
  std::optional<int> port;  // try: 0 or none is any free port
  bool open = false;
  bool help = false;
  bool version = false;
};

// Reads `argv` (without the program name) into *args; the usage error when
// it is wrong, checked in this order: the options one by one as they come
// (an unknown one, a missing or unwanted value, a number out of range), the
// command and its operands, an option that does not go with the command,
// then build's own needs. --help and --version end the reading where they
// stand, so "--help --bogus" is help and "--bogus --help" an error.
[[nodiscard]] std::optional<std::string> ParseArgs(const std::vector<std::string>& argv,
                                                   Args* args);

// What --help prints.
[[nodiscard]] const std::string& HelpText();

// `text` in a message, as the user typed it: 'text'.
[[nodiscard]] std::string Quoted(std::string_view text);

}  // namespace skelvane
