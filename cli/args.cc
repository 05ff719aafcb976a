/*
 * Reads skelvane-cli's arguments into Args against one constant table of options, and builds the
 * --help text from the same table. ParseArgs walks the arguments once. It looks up each option
 * spelling in kOptions, and Take writes the option's value through the Args member pointer held in
 * its Target. Words that are not options are kept in order as operands, and the first names the
 * command. Given then checks every row against the filled Args, so that an option outside its
 * CommandSet is refused. The static_asserts keep the table consistent when it is compiled, and
 * HelpText joins fixed head and tail text around the option lists built from the rows.
 */
#include "cli/args.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <type_traits>
#include <variant>

#include "job/page_loader.h"
#include "output/processor_account.h"
#include "page/bytes.h"

namespace skelvane {
namespace {

// The words that name commands. ParseArgs matches operands[0] against name exactly, with no
// abbreviation, and CommandSet::All sets one bit for each row, so a row missing here can neither
// be named nor take --help.
constexpr struct {
  std::string_view name;
  Command command;
} kCommands[] = {
    {"forms", Command::kForms},
    {"fields", Command::kFields},
    {"rules", Command::kRules},
    {"build", Command::kBuild},
    {"set-program-folder", Command::kSetProgramFolder},
    {"try", Command::kTry},
};

// A bit set over Command, one bit per enumerator value. It is constexpr so that kOptions rows can
// build their sets when compiled. With the six commands it uses bits 0 to 5, and it holds only
// while every enumerator stays below the bit width of unsigned.
class CommandSet {
 public:
  constexpr CommandSet() = default;
  constexpr CommandSet(std::initializer_list<Command> commands) {
    for (Command command : commands) bits_ |= Bit(command);
  }
  // The union of every kCommands row, 0b111111 for the six commands. --help and --version take it,
  // so they are never refused.
  static constexpr CommandSet All() {
    CommandSet all;
    for (const auto& known : kCommands) all.bits_ |= Bit(known.command);
    return all;
  }
  [[nodiscard]] constexpr bool Has(Command command) const { return (bits_ & Bit(command)) != 0; }

 private:
  // The enumerator's value picks the bit: kBuild, value 3, gives 1u << 3 = 8.
  static constexpr unsigned Bit(Command command) { return 1u << static_cast<unsigned>(command); }
  unsigned bits_ = 0;
};

// What an option sets, which is also its kind: a flag, a value, a number,
// or a value that may be given again, each time adding one.
using Target = std::variant<bool Args::*, std::optional<std::string> Args::*,
                            std::optional<int> Args::*, std::vector<std::string> Args::*>;

// A number's range, and what messages call the number: "--select takes a
// form choice from 1 to 3".
struct NumberRange {
  std::string_view what = {};
  // Both bounds are inclusive: ParseNumber accepts lo and hi themselves.
  int lo = 0;
  int hi = 0;
};

// The option's text in each option list of --help; empty: not in that
// list. Each "\n" starts a line under the first.
struct OptionHelp {
  std::string_view reading = {};  // "Options of forms, fields and rules"
  std::string_view build = {};    // "Options of build"
  std::string_view serve = {};    // "Options of try"
  std::string_view general = {};  // after both
};

struct Option {
  std::string_view name;             // "--output"
  std::string_view short_name = {};  // "-o"; none for most
  std::string_view value_name = {};  // "OUT" in "--output=OUT"; none for a flag
  // The alternative held here decides what Take does: set a flag, parse a number, append to a
  // list, or store a string.
  Target target;
  NumberRange range = {};  // numbers only
  // ParseArgs refuses an option that was given for a command outside this set.
  CommandSet commands;
  OptionHelp help = {};
  // Where several options do not go with the command, the one of lowest
  // rank is named. The ranks keep the order earlier releases named them in,
  // which scripts may match; --help's order differs.
  int refusal_rank = 0;
  bool ends_reading = false;  // what follows it is not read: --help, --version

  // What messages call the option: "-o" for --output.
  [[nodiscard]] constexpr std::string_view Called() const {
    return short_name.empty() ? name : short_name;
  }
};

// --help names these ranges in words; a change of range changes its rows.
static_assert(kFirstAccountId == 12864 && kLastAccountId == 99999);
// These constants also give --form-number's range in kOptions, but the help rows spell "1 to 10"
// and "1 to 3" by hand.
static_assert(kFirstFormNumber == 1 && kLastFormNumber == 10);
static_assert(kMaxChoosableForm == 3);

// In the order of --help's lists. --select, in two lists, stands after the
// options that the build list puts before it.
constexpr Option kOptions[] = {
    {.name = "--json",
     .target = &Args::json,
     .commands = {Command::kForms, Command::kFields, Command::kRules},
     .help = {.reading = "one JSON document instead of lines (see skelvane-cli(1))"},
     .refusal_rank = 3},
    {.name = "--account",
     .value_name = "ID",
     .target = &Args::account,
     .commands = {Command::kBuild},
     .help = {.build = "the processor account ID, 12864 to 99999 (required)"},
     .refusal_rank = 4},
    {.name = "--form-number",
     .value_name = "N",
     .target = &Args::form_number,
     .range = {"a number", kFirstFormNumber, kLastFormNumber},
     .commands = {Command::kBuild},
     .help = {.build = "the processor's form number, 1 to 10 (required)"},
     .refusal_rank = 5},
    {.name = "--select",
     .value_name = "K",
     .target = &Args::select,
     .range = {"a form choice", 1, kMaxChoosableForm},
     .commands = {Command::kFields, Command::kRules, Command::kBuild},
     .help = {.reading = "fields, rules: the form chosen when the page holds\n"
                         "several (1 to 3, default 1)",
              .build = "the form to update when the page holds several (1 to 3)"},
     .refusal_rank = 1},
    {.name = "--display",
     .target = &Args::display,
     .commands = {Command::kRules},
     .help = {.reading = "rules: the rules as the wizard lists them"},
     .refusal_rank = 2},
    {.name = "--embedded",
     .target = &Args::embedded,
     .commands = {Command::kBuild},
     .help = {.build = "take --account as it stands, unchecked"},
     .refusal_rank = 6},
    {.name = "--rule",
     .value_name = "RULE",
     .target = &Args::rules,
     .commands = {Command::kBuild},
     .help = {.build = "use this rule string; repeat for more (default: the\n"
                       "rules stored in the page)"},
     .refusal_rank = 7},
    {.name = "--no-rules",
     .target = &Args::no_rules,
     .commands = {Command::kBuild},
     .help = {.build = "use no rules"},
     .refusal_rank = 8},
    {.name = "--template",
     .value_name = "FILE",
     .target = &Args::template_path,
     .commands = {Command::kBuild},
     .help = {.build = "the script template (default: see below); - is\n"
                       "standard input"},
     .refusal_rank = 9},
    {.name = "--output",
     .short_name = "-o",
     .value_name = "OUT",
     .target = &Args::out_path,
     .commands = {Command::kBuild},
     .help = {.build = "write the page to OUT, replaced whole or not at all;\n"
                       "- is standard output, the default"},
     .refusal_rank = 10},
    {.name = "--in-place",
     .target = &Args::in_place,
     .commands = {Command::kBuild},
     .help = {.build = "replace each PAGE with its updated page, each whole or\n"
                       "not at all; a page that fails does not stop the others"},
     .refusal_rank = 11},
    {.name = "--diff",
     .target = &Args::diff,
     .commands = {Command::kBuild},
     .help = {.build = "print a unified diff of PAGE against the updated page\n"
                       "instead of the page (with -o or --in-place the page is\n"
                       "written all the same); patch applies it"},
     .refusal_rank = 12},
    {.name = "--script-before-form",
     .target = &Args::script_before_form,
     .commands = {Command::kBuild},
     .help = {.build = "with rules, on a page without <head> or <body> (an\n"
                       "include file): put the script just before the form"},
     .refusal_rank = 13},
    {.name = "--port",
     .value_name = "N",
     .target = &Args::port,
     .range = {"a port number", 0, 65535},
     .commands = {Command::kTry},
     .help = {.serve = "serve on port N of 127.0.0.1 (default 0: any free port)"},
     .refusal_rank = 14},
    {.name = "--open",
     .target = &Args::open,
     .commands = {Command::kTry},
     .help = {.serve = "start the web browser on the page ($BROWSER, else\n"
                       "xdg-open)"},
     .refusal_rank = 15},
    {.name = "--help",
     .short_name = "-h",
     .target = &Args::help,
     .commands = CommandSet::All(),
     .help = {.general = "show this help and exit"},
     .ends_reading = true},
    {.name = "--version",
     .target = &Args::version,
     .commands = CommandSet::All(),
     .help = {.general = "show the version and exit"},
     .ends_reading = true},
};

// True when the option's Target holds the member pointer type Member; only the compile-time checks
// below use it.
template <typename Member>
constexpr bool Sets(const Option& option) {
  return std::holds_alternative<Member>(option.target);
}

// A row passes only if a bool target has no value name and every other target has one, and only if
// an int target, and no other, has a non-empty range.what. So a string option with a range, or a
// number without one, fails to compile.
constexpr bool KindsMatch() {
  for (const Option& option : kOptions) {
    if (Sets<bool Args::*>(option) != option.value_name.empty()) return false;
    if (Sets<std::optional<int> Args::*>(option) != !option.range.what.empty()) return false;
  }
  return true;
}
static_assert(KindsMatch(), "a flag has no value name, a value has one; numbers have a range");

// Compares each pair of rows once. Short names are compared only when non-empty, so rows without
// one do not clash on the empty spelling. FindOption returns the first match, so a duplicate would
// silently shadow a later row.
constexpr bool EachSpellingOnce() {
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (kOptions[i].name == kOptions[j].name) return false;
      if (!kOptions[i].short_name.empty() && kOptions[i].short_name == kOptions[j].short_name) {
        return false;
      }
    }
  }
  return true;
}
static_assert(EachSpellingOnce(), "two options spelled alike");

// Every row must have text in at least one help list. ends_reading must hold exactly when
// refusal_rank is 0, and the non-zero ranks must all differ, so the refused option ParseArgs names
// never depends on the order of the table.
constexpr bool EachOptionRanksAndShows() {
  for (size_t i = 0; i < std::size(kOptions); ++i) {
    const Option& option = kOptions[i];
    if (option.help.reading.empty() && option.help.build.empty() && option.help.serve.empty() &&
        option.help.general.empty()) {
      return false;
    }
    if (option.ends_reading != (option.refusal_rank == 0)) return false;
    for (size_t j = 0; j < i; ++j) {
      if (option.refusal_rank != 0 && option.refusal_rank == kOptions[j].refusal_rank) return false;
    }
  }
  return true;
}
static_assert(EachOptionRanksAndShows(),
              "every option is in --help and, unless it ends the reading, has a rank of its own");

// Linear search over whole spellings only: "--acc" matches nothing, and a long option must arrive
// here already cut at "=". The returned pointer is into the static table.
const Option* FindOption(std::string_view spelled) {
  for (const Option& option : kOptions) {
    if (spelled == option.name || (!option.short_name.empty() && spelled == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

// A decimal number in lo..hi, leading zeros allowed ("0005" is 5), nothing
// else: no sign, no blanks.
std::optional<int> ParseNumber(std::string_view s, int lo, int hi) {
  // Rejects the empty string and any character that fails IsDigit, so "+5", " 5" and "-1" are
  // refused before any value is computed.
  if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  // After the zeros are stripped, nine digits are at most 999,999,999, which fits in an int.
  // Longer input is refused instead of overflowing, and it is far outside every range in the table
  // anyway. A lone "0" is kept by the size check above.
  if (s.size() > 9) return std::nullopt;
  // A left fold over the digits: "0042" becomes "42", then (0*10+4)*10+2 = 42.
  const int v = std::accumulate(s.begin(), s.end(), 0,
                                [](int n, char c) { return n * 10 + (c - '0'); });
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// Sets what `option` sets. `spelled` is the name as the user wrote it;
// a value not `attached` to it ("--account=1", "-oOUT") is the next
// argument, whatever it looks like.
std::optional<std::string> Take(const Option& option, const std::string& spelled,
                                const std::optional<std::string>& attached,
                                const std::vector<std::string>& argv, size_t* i, Args* args) {
  // std::visit compiles the generic lambda once per Target alternative, and the if constexpr chain
  // picks the handling by member type.
  return std::visit(
      [&](auto member) -> std::optional<std::string> {
        using Member = decltype(member);
        if constexpr (std::is_same_v<Member, bool Args::*>) {
          // A flag with an attached value, such as "--json=1", is refused. A flag given twice
          // simply stays true.
          if (attached) return "option " + Quoted(spelled) + " takes no value";
          args->*member = true;
          return std::nullopt;
        } else {
          std::string value;
          // An attached value wins even when it is empty: "--output=" stores "". Otherwise the
          // next argument is consumed whatever it is, so "--output --json" sets out_path to
          // "--json". *i is advanced so that ParseArgs's loop skips that argument.
          if (attached) {
            value = *attached;
          } else if (*i + 1 < argv.size()) {
            value = argv[++*i];
          } else {
            // Reached only when the option is the last argument.
            return "option " + Quoted(spelled) + " needs a value";
          }
          if constexpr (std::is_same_v<Member, std::optional<int> Args::*>) {
            const NumberRange& range = option.range;
            // The member is assigned even on failure, leaving it empty. For example, "--select 4"
            // gives "--select takes a form choice from 1 to 3, not '4'".
            args->*member = ParseNumber(value, range.lo, range.hi);
            if (!(args->*member)) {
              return spelled + " takes " + std::string(range.what) + " from " +
                     std::to_string(range.lo) + " to " + std::to_string(range.hi) + ", not " +
                     Quoted(value);
            }
          } else if constexpr (std::is_same_v<Member, std::vector<std::string> Args::*>) {
            (args->*member).push_back(std::move(value));
          } else {
            // A string option given twice keeps its last value.
            args->*member = std::move(value);
          }
          return std::nullopt;
        }
      },
      option.target);
}

// Whether Args holds anything for the option: a bool that is true, a non-empty list, or an
// optional with a value. An optional set to "" therefore counts as given. A flag left false cannot
// be told apart from one never given.
bool Given(const Option& option, const Args& args) {
  return std::visit(
      [&](auto member) {
        const auto& set = args.*member;
        if constexpr (std::is_same_v<decltype(member), bool Args::*>) {
          return set;
        } else if constexpr (std::is_same_v<decltype(member), std::vector<std::string> Args::*>) {
          return !set.empty();
        } else {
          return set.has_value();
        }
      },
      option.target);
}

// Counted from the start of the line. The command rows of kHelpHead are padded by hand to the same
// column.
constexpr size_t kHelpColumn = 20;  // where the options' texts begin

// The lines of one option list of --help.
std::string OptionLines(std::string_view OptionHelp::*list) {
  std::string out;
  for (const Option& option : kOptions) {
    std::string_view text = option.help.*list;
    if (text.empty()) continue;
    std::string line = "  ";
    // Four blanks stand in for "-o, " so that long names line up. For example, "  -o,
    // --output=OUT" is 2+4+8+4 = 18 characters.
    line += option.short_name.empty() ? "    " : std::string(option.short_name) + ", ";
    line += option.name;
    if (!option.value_name.empty()) {
      line += '=';
      line += option.value_name;
    }
    // Pads to column 20 when at least two blanks fit, else adds just two. "--output=OUT" reaches
    // 18 and gets 2 blanks; "    --form-number=N" reaches 21, so its text starts at 23.
    line.append(line.size() + 2 <= kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
    // Each "\n" in the text ends the line, and the text that follows starts at kHelpColumn.
    for (size_t end; (end = text.find('\n')) != npos; text.remove_prefix(end + 1)) {
      line += text.substr(0, end);
      line += '\n';
      line.append(kHelpColumn, ' ');
    }
    line += text;
    line += '\n';
    out += line;
  }
  return out;
}

// Fixed text; HelpText puts the option lists between this and kHelpTail.
constexpr std::string_view kHelpHead =
    "Usage: skelvane-cli COMMAND [OPTION]... PAGE\n"
    "  or:  skelvane-cli build --in-place [OPTION]... PAGE...\n"
    "  or:  skelvane-cli set-program-folder DIR\n"
    "  or:  skelvane-cli try [--port N] [--open] PAGE\n"
    "Read the form and the validation rules of an HTML page, or write the page\n"
    "updated: its form posts to the form processor with the account ID in a\n"
    "hidden field, and a script in its head checks the fields in the browser.\n"
    "PAGE - is standard input.\n"
    "\n"
    "Commands:\n"
    "  forms PAGE        the page's forms, one line each: number, TAB, start tag\n"
    "  fields PAGE       the field names of the chosen form, one line each\n"
    "  rules PAGE        the validation rules stored in the page, one line each\n"
    "  build PAGE...     the updated page, byte for byte\n"
    "  set-program-folder DIR\n"
    "                    record DIR as the program folder (\"main dir\" in\n"
    "                    skelvane.ini; a \"/\" is added at its end)\n"
    "  try PAGE          serve PAGE on this machine, its forms posting to a\n"
    "                    stand-in of the form processor; each submission shows\n"
    "                    in the browser what the processor would receive and\n"
    "                    is printed as one JSON line, until interrupted\n"
    "\n";

constexpr std::string_view kHelpTail =
    "Rule strings, one field each; BLANK is 1 when the field may be left empty:\n"
    "  NAME^0^MIN^MAX^BLANK^MESSAGE        filled in: MIN to MAX characters\n"
    "      name^0^2^40^0^Please enter your name.\n"
    "  NAME^1^BLANK^MESSAGE                an e-mail address\n"
    "      email^1^0^Please enter a valid e-mail address.\n"
    "  NAME^2^MIN^MAX^PUNCT^BLANK^MESSAGE  MIN to MAX digits, PUNCT also allowed\n"
    "      phone^2^7^15^-+ ()^1^Please enter a phone number.\n"
    "  NAME^3^MIN^MAX^BLANK^MESSAGE        a number from MIN to MAX\n"
    "      quantity^3^1^99^0^Please order 1 to 99.\n"
    "\n"
    "The script template is --template FILE, else skmodel.txt in the program\n"
    "folder that \"main dir\" in section [Settings] of skelvane.ini names, else\n"
    "skmodel.txt beside skelvane-cli itself. skelvane.ini lives in\n"
    "$SKELVANE_PROFILE_DIR, else $XDG_CONFIG_HOME/skelvane, else\n"
    "~/.config/skelvane.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a page cannot be processed (no form, no head or body tag, a rule that\n"
    "     cannot be stored or has no field name) or a file cannot be read or\n"
    "     written; with --in-place, any page that failed; try: the port cannot\n"
    "     be used\n"
    "  2  wrong usage or a refused argument\n"
    "\n"
    "Examples:\n"
    "  skelvane-cli forms order.htm\n"
    "  skelvane-cli rules --json order.htm\n"
    "  skelvane-cli build order.htm --account 23456 --form-number 1 -o new.htm\n"
    "  skelvane-cli build order.htm --account 23456 --form-number 2 --select 2 \\\n"
    "      --rule 'email^1^0^Please enter a valid e-mail address.' --diff\n"
    "  skelvane-cli build --in-place --account 23456 --form-number 1 site/*.htm\n"
    "  gzip -dc order.htm.gz | skelvane-cli fields -\n";

}  // namespace

// Adds no escaping: a quote inside text stands as it is.
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::optional<std::string> ParseArgs(const std::vector<std::string>& argv, Args* args) {
  std::vector<std::string> operands;
  bool options_done = false;
  // i is shared with Take, which advances it past a value taken from the next argument.
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string arg = argv[i];
    // A lone "-" is shorter than 2 characters, so it is an operand and can name standard input.
    // Options may stand before or after the command, since operands are only collected here. After
    // "--", every argument is an operand.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::optional<std::string> attached;
    // A long option splits at its first "=": "--account=1=2" gives "--account" with value "1=2". A
    // short option takes everything after its second character, so flags cannot be bundled: "-hx"
    // is "-h" with value "x" and is refused.
    if (arg.starts_with("--")) {
      if (size_t eq = arg.find('='); eq != std::string::npos) {
        attached = arg.substr(eq + 1);
        arg.resize(eq);
      }
    } else if (arg.size() > 2) {
      attached = arg.substr(2);  // "-oOUT"
      arg.resize(2);
    }
    const Option* option = FindOption(arg);
    if (!option) {
      // Quotes the whole argument as typed, attached value included: "--bogus=1" gives
      // "unrecognized option '--bogus=1'".
      return (arg.starts_with("--") ? "unrecognized option " : "invalid option ") + Quoted(argv[i]);
    }
    if (auto why = Take(*option, arg, attached, argv, &i, args)) return why;
    // Returns at once, so the remaining arguments, the command and the operand checks are all
    // skipped; "--help" alone, without any command, succeeds.
    if (option->ends_reading) return std::nullopt;
  }
  args->rules_given = !args->rules.empty();

  // Only reached once every argument has been read, so the command may come after options: "--json
  // forms x" names forms.
  if (operands.empty()) return "missing command";
  args->command_name = operands[0];
  const auto* known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [&](const auto& c) { return c.name == operands[0]; });
  if (known == std::end(kCommands)) return "unknown command " + Quoted(operands[0]);
  args->command = known->command;
  args->pages.assign(operands.begin() + 1, operands.end());
  const std::string& name = args->command_name;
  const bool build = args->command == Command::kBuild;
  const char* operand = args->command == Command::kSetProgramFolder ? "DIR" : "PAGE";
  if (args->pages.empty()) return name + " needs a " + operand;
  // The page's folder is served beside it; standard input has none.
  if (args->command == Command::kTry && args->pages[0] == kStandardStream) {
    return "try serves a page file, not standard input";
  }
  // More than one operand is allowed only for build with --in-place.
  if (args->pages.size() > 1 && !(build && args->in_place)) {
    return build ? "several pages need --in-place"
                 : name + " takes one " + operand + "; extra operand " + Quoted(args->pages[1]);
  }

  // Among the options given but not allowed with the command, the one of lowest refusal_rank is
  // named. For example, "forms --display --select 2" refuses --select (rank 1) ahead of --display
  // (rank 2).
  const Option* refused = nullptr;
  for (const Option& option : kOptions) {
    if (Given(option, *args) && !option.commands.Has(args->command) &&
        (!refused || option.refusal_rank < refused->refusal_rank)) {
      refused = &option;
    }
  }
  // Called gives the short spelling where there is one: "-o does not go with forms".
  if (refused) return std::string(refused->Called()) + " does not go with " + name;

  // Runs only after the refusal check, so these checks meet build's own options only. Their order
  // decides which message is shown when several apply: a missing --account is named before a clash
  // of --rule and --no-rules.
  if (build) {
    if (!args->account) return "build needs --account";
    if (!args->form_number) return "build needs --form-number";
    if (args->rules_given && args->no_rules) return "--rule and --no-rules exclude each other";
    if (args->in_place && args->out_path) return "--in-place and -o exclude each other";
    if (args->in_place &&
        std::find(args->pages.begin(), args->pages.end(), kStandardStream) != args->pages.end()) {
      return "--in-place cannot replace standard input";
    }
    // Only pages[0] needs checking: several pages require --in-place, and --in-place has already
    // refused any "-".
    if (args->template_path == kStandardStream && args->pages[0] == kStandardStream) {
      return "--template - and PAGE - both read standard input";
    }
    if (args->diff && args->out_path == kStandardStream) {
      return "--diff and -o - both write to standard output";
    }
  }
  return std::nullopt;
}

// Built on the first call and kept in a function-local static, whose initialization C++ runs once
// even across threads. The reference stays valid for the life of the program. The general list has
// no title of its own.
const std::string& HelpText() {
  static const std::string text = std::string(kHelpHead) +
                                  "Options of forms, fields and rules:\n" +
                                  OptionLines(&OptionHelp::reading) + "\nOptions of build:\n" +
                                  OptionLines(&OptionHelp::build) + "\nOptions of try:\n" +
                                  OptionLines(&OptionHelp::serve) + "\n" +
                                  OptionLines(&OptionHelp::general) + "\n" + std::string(kHelpTail);
  return text;
}

}  // namespace skelvane
