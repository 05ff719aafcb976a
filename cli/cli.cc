#include "cli/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string_view>

#include "cli/json_text.h"
#include "job/build_job.h"
#include "job/page_loader.h"
#include "job/program_folder.h"
#include "job/settings.h"
#include "output/page_change.h"
#include "output/page_diff.h"
#include "output/processor_account.h"
#include "output/validation_block.h"
#include "page/bytes.h"
#include "page/form_numbering.h"
#include "page/page_encoding.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "rules/rule_reader.h"
#include "rules/rule_type.h"
#include "rules/stored_rules.h"

#ifndef SKELVANE_VERSION
#define SKELVANE_VERSION "unknown"
#endif

namespace skelvane {
namespace {

constexpr std::string_view kProgram = "skelvane-cli";
constexpr std::string_view kTryHelp = "Try 'skelvane-cli --help'.\n";
constexpr std::string_view kStandardStream = "-";
constexpr std::string_view kStandardInputName = "standard input";

constexpr std::string_view kHelp =
    "Usage: skelvane-cli COMMAND [OPTION]... PAGE\n"
    "  or:  skelvane-cli build --in-place [OPTION]... PAGE...\n"
    "  or:  skelvane-cli set-program-folder DIR\n"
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
    "\n"
    "Options of forms, fields and rules:\n"
    "      --json        one JSON document instead of lines (see skelvane-cli(1))\n"
    "      --select=K    fields, rules: the form chosen when the page holds\n"
    "                    several (1 to 3, default 1)\n"
    "      --display     rules: the rules as the wizard lists them\n"
    "\n"
    "Options of build:\n"
    "      --account=ID  the processor account ID, 12864 to 99999 (required)\n"
    "      --form-number=N  the processor's form number, 1 to 10 (required)\n"
    "      --select=K    the form to update when the page holds several (1 to 3)\n"
    "      --embedded    take --account as it stands, unchecked\n"
    "      --rule=RULE   use this rule string; repeat for more (default: the\n"
    "                    rules stored in the page)\n"
    "      --no-rules    use no rules\n"
    "      --template=FILE  the script template (default: see below)\n"
    "  -o, --output=OUT  write the page to OUT, replaced whole or not at all;\n"
    "                    - is standard output, the default\n"
    "      --in-place    replace each PAGE with its updated page, each whole or\n"
    "                    not at all; a page that fails does not stop the others\n"
    "      --diff        print a unified diff of PAGE against the updated page\n"
    "                    instead of the page (with -o or --in-place the page is\n"
    "                    written all the same); patch applies it\n"
    "\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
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
    "     cannot be stored) or a file cannot be read or written; with\n"
    "     --in-place, any page that failed\n"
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

enum class Command { kForms, kFields, kRules, kBuild, kSetProgramFolder };

constexpr struct {
  std::string_view name;
  Command command;
} kCommands[] = {
    {"forms", Command::kForms},
    {"fields", Command::kFields},
    {"rules", Command::kRules},
    {"build", Command::kBuild},
    {"set-program-folder", Command::kSetProgramFolder},
};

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
  bool rules_given = false;
  bool no_rules = false;
  std::optional<std::string> template_path;
  std::optional<std::string> out_path;
  bool in_place = false;
  bool diff = false;
  bool help = false;
  bool version = false;
};

struct Failure {
  int code;
  std::string message;  // after "skelvane-cli: "
  bool usage = false;   // followed by the hint to --help
};

Failure UsageError(std::string why) { return {2, std::move(why), true}; }

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// What messages call a page: its path as given, or standard input.
std::string PageName(std::string_view page) {
  return std::string(page == kStandardStream ? kStandardInputName : page);
}

// A decimal number in lo..hi, leading zeros allowed ("0005" is 5), nothing
// else: no sign, no blanks.
std::optional<int> ParseNumber(std::string_view s, int lo, int hi) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  if (s.size() > 9) return std::nullopt;
  const int v = std::accumulate(s.begin(), s.end(), 0, [](int n, char c) { return n * 10 + (c - '0'); });
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<Failure> Parse(const std::vector<std::string>& argv, Args* args) {
  std::vector<std::string> operands;
  bool options_done = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string arg = argv[i];
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::optional<std::string> attached;
    if (arg.starts_with("--")) {
      if (size_t eq = arg.find('='); eq != std::string::npos) {
        attached = arg.substr(eq + 1);
        arg.resize(eq);
      }
    } else if (arg.size() > 2) {
      attached = arg.substr(2);  // "-oOUT"
      arg.resize(2);
    }
    auto value = [&](std::string* v) -> std::optional<Failure> {
      if (attached) {
        *v = *attached;
      } else if (i + 1 < argv.size()) {
        *v = argv[++i];
      } else {
        return UsageError("option " + Quoted(arg) + " needs a value");
      }
      return std::nullopt;
    };
    auto flag = [&](bool* f) -> std::optional<Failure> {
      if (attached) return UsageError("option " + Quoted(arg) + " takes no value");
      *f = true;
      return std::nullopt;
    };
    auto number = [&](std::string_view what, int lo, int hi,
                      std::optional<int>* n) -> std::optional<Failure> {
      std::string v;
      if (auto failure = value(&v)) return failure;
      *n = ParseNumber(v, lo, hi);
      if (*n) return std::nullopt;
      return UsageError(arg + " takes " + std::string(what) + " from " + std::to_string(lo) +
                        " to " + std::to_string(hi) + ", not " + Quoted(v));
    };
    std::optional<Failure> failure;
    std::string v;
    if (arg == "--help" || arg == "-h") {
      failure = flag(&args->help);
      if (!failure) return std::nullopt;
    } else if (arg == "--version") {
      failure = flag(&args->version);
      if (!failure) return std::nullopt;
    } else if (arg == "--display") {
      failure = flag(&args->display);
    } else if (arg == "--json") {
      failure = flag(&args->json);
    } else if (arg == "--embedded") {
      failure = flag(&args->embedded);
    } else if (arg == "--no-rules") {
      failure = flag(&args->no_rules);
    } else if (arg == "--in-place") {
      failure = flag(&args->in_place);
    } else if (arg == "--diff") {
      failure = flag(&args->diff);
    } else if (arg == "--select") {
      failure = number("a form choice", 1, kMaxChoosableForm, &args->select);
    } else if (arg == "--form-number") {
      failure = number("a number", kFirstFormNumber, kLastFormNumber, &args->form_number);
    } else if (arg == "--account") {
      if (!(failure = value(&v))) args->account = v;
    } else if (arg == "--rule") {
      if (!(failure = value(&v))) args->rules.push_back(v);
      args->rules_given = true;
    } else if (arg == "--template") {
      if (!(failure = value(&v))) args->template_path = v;
    } else if (arg == "-o" || arg == "--output") {
      if (!(failure = value(&v))) args->out_path = v;
    } else {
      failure = UsageError((arg.starts_with("--") ? "unrecognized option " : "invalid option ") +
                           Quoted(argv[i]));
    }
    if (failure) return failure;
  }

  if (operands.empty()) return UsageError("missing command");
  args->command_name = operands[0];
  const auto* known = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [&](const auto& c) { return c.name == operands[0]; });
  if (known == std::end(kCommands)) return UsageError("unknown command " + Quoted(operands[0]));
  args->command = known->command;
  args->pages.assign(operands.begin() + 1, operands.end());
  const std::string& name = args->command_name;
  const bool build = args->command == Command::kBuild;
  const char* operand = args->command == Command::kSetProgramFolder ? "DIR" : "PAGE";
  if (args->pages.empty()) return UsageError(name + " needs a " + operand);
  if (args->pages.size() > 1 && !(build && args->in_place)) {
    return UsageError(build ? "several pages need --in-place"
                            : name + " takes one " + operand + "; extra operand " +
                                  Quoted(args->pages[1]));
  }

  auto only = [&](bool given, std::string_view option, bool allowed) -> std::optional<Failure> {
    if (given && !allowed) return UsageError(std::string(option) + " does not go with " + name);
    return std::nullopt;
  };
  const bool reads_forms = args->command == Command::kFields || args->command == Command::kRules;
  for (auto check :
       {only(args->select.has_value(), "--select", build || reads_forms),
        only(args->display, "--display", args->command == Command::kRules),
        only(args->json, "--json", reads_forms || args->command == Command::kForms),
        only(args->account.has_value(), "--account", build),
        only(args->form_number.has_value(), "--form-number", build),
        only(args->embedded, "--embedded", build),
        only(args->rules_given, "--rule", build),
        only(args->no_rules, "--no-rules", build),
        only(args->template_path.has_value(), "--template", build),
        only(args->out_path.has_value(), "-o", build),
        only(args->in_place, "--in-place", build),
        only(args->diff, "--diff", build)}) {
    if (check) return check;
  }
  if (build) {
    if (!args->account) return UsageError("build needs --account");
    if (!args->form_number) return UsageError("build needs --form-number");
    if (args->rules_given && args->no_rules) {
      return UsageError("--rule and --no-rules exclude each other");
    }
    if (args->in_place && args->out_path) return UsageError("--in-place and -o exclude each other");
    if (args->in_place &&
        std::find(args->pages.begin(), args->pages.end(), kStandardStream) != args->pages.end()) {
      return UsageError("--in-place cannot replace standard input");
    }
    if (args->diff && args->out_path == kStandardStream) {
      return UsageError("--diff and -o - both write to standard output");
    }
  }
  return std::nullopt;
}

std::optional<Failure> ReadPage(const std::string& page, const CliContext& context,
                                std::string* bytes) {
  if (page == kStandardStream) {
    const int error_number = context.read_input ? context.read_input(bytes) : EBADF;
    if (error_number == 0) return std::nullopt;
    return Failure{1, CommandLineText(SystemError("Cannot read standard input", error_number))};
  }
  FileError error;
  if (ReadWholeFile(page, bytes, &error)) return std::nullopt;
  return Failure{1, CommandLineText(error)};
}

// A message about the page, after its name.
Failure PageFailure(int code, const std::string& page, std::string_view message) {
  return Failure{code, PageName(page) + ": " + std::string(message)};
}

// Loads the page as the wizard does, with the dialog answered by --select.
std::optional<Failure> Load(const Args& args, const std::string& page, const CliContext& context,
                            std::string* bytes, LoadedPage* loaded) {
  if (auto failure = ReadPage(page, context, bytes)) return failure;
  const int choice = args.select.value_or(1);
  auto dialog = [choice](const std::vector<std::string_view>&, int) { return choice; };
  *loaded = args.command == Command::kBuild ? LoadPageForBuild(*bytes, 1, dialog)
                                            : LoadPage(*bytes, 1, dialog);
  if (loaded->kind != LoadedPage::kLoaded) return PageFailure(1, page, loaded->message);
  if (static_cast<size_t>(loaded->selected_form) > loaded->forms.size()) {
    return PageFailure(2, page,
                       "the page holds " + std::to_string(loaded->forms.size()) +
                           " forms; there is no form " + std::to_string(loaded->selected_form));
  }
  return std::nullopt;
}

// A JSON array of already written values, one a line, or "[]".
std::string JsonArray(const std::vector<std::string>& items) {
  if (items.empty()) return "[]";
  std::string out = "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    out += "    ";
    out += items[i];
    out += i + 1 < items.size() ? ",\n" : "\n";
  }
  out += "  ]";
  return out;
}

std::optional<Failure> Forms(const Args& args, const CliContext& context, CliOutput* output) {
  const std::string& path = args.pages[0];
  std::string bytes;
  if (auto failure = ReadPage(path, context, &bytes)) return failure;
  const std::string_view page = bytes;
  const LoadedPage loaded = LoadForms(page);
  if (loaded.kind != LoadedPage::kLoaded) return PageFailure(1, path, loaded.message);
  const std::vector<FormTag>& forms = loaded.forms;
  if (!args.json) {
    for (size_t i = 0; i < forms.size(); ++i) {
      output->out += std::to_string(i + 1);
      output->out += '\t';
      output->out += FormTagText(page, forms[i]);
      output->out += '\n';
    }
    return std::nullopt;
  }
  // Lines counted once over the page: the numbering is not page order.
  std::vector<size_t> by_offset(forms.size());
  std::iota(by_offset.begin(), by_offset.end(), size_t{0});
  std::sort(by_offset.begin(), by_offset.end(),
            [&](size_t a, size_t b) { return forms[a].lt < forms[b].lt; });
  std::vector<size_t> lines(forms.size());
  size_t line = 1, counted_to = 0;
  for (size_t i : by_offset) {
    line += CountLineEnds(page.substr(counted_to, forms[i].lt - counted_to));
    counted_to = forms[i].lt;
    lines[i] = line;
  }
  std::vector<std::string> items;
  for (size_t i = 0; i < forms.size(); ++i) {
    items.push_back("{\"number\": " + std::to_string(i + 1) +
                    ", \"tag\": " + JsonString(FormTagText(page, forms[i])) +
                    ", \"offset\": " + std::to_string(forms[i].lt) +
                    ", \"line\": " + std::to_string(lines[i]) + "}");
  }
  output->out += "{\n  \"forms\": " + JsonArray(items) + "\n}\n";
  return std::nullopt;
}

std::optional<Failure> Fields(const Args& args, const CliContext& context, CliOutput* output) {
  std::string bytes;
  LoadedPage loaded;
  if (auto failure = Load(args, args.pages[0], context, &bytes, &loaded)) return failure;
  if (!args.json) {
    for (const std::string& field : loaded.fields) {
      output->out += field;
      output->out += '\n';
    }
    return std::nullopt;
  }
  std::vector<std::string> items;
  for (const std::string& field : loaded.fields) items.push_back(JsonString(field));
  output->out += "{\n  \"form\": " + std::to_string(loaded.selected_form) +
                 ",\n  \"fields\": " + JsonArray(items) + "\n}\n";
  return std::nullopt;
}

// The rule as the build reads it: the field, the type by its exact code,
// and the type's values; a value the rule lacks is empty, numbers are read
// as the page's script reads them, BLANK is true when that number is 1.
std::string JsonRule(std::string_view rule, std::string_view display) {
  const RuleReading reading = ReadRuleExactly(rule);
  std::string out = "{\"rule\": " + JsonString(rule) + ", \"display\": " + JsonString(display) +
                    ", \"field\": " + JsonString(reading.field);
  if (!reading.row) return out + ", \"type\": null}";
  out += ", \"type\": " + JsonString(reading.row->name);
  for (const RuleTypeValue& v : reading.row->values) {
    const std::string_view text = *reading.Value(v.value);
    switch (v.value) {
      case RuleValue::kMin: out += ", \"min\": " + ScriptNumber(text); break;
      case RuleValue::kMax: out += ", \"max\": " + ScriptNumber(text); break;
      case RuleValue::kPunct: out += ", \"punct\": " + JsonString(text); break;
      case RuleValue::kBlank:
        out += std::string(", \"blank\": ") +
               (std::strtod(ScriptNumber(text).c_str(), nullptr) == 1 ? "true" : "false");
        break;
      case RuleValue::kMessage: out += ", \"message\": " + JsonString(text); break;
    }
  }
  return out + "}";
}

std::optional<Failure> Rules(const Args& args, const CliContext& context, CliOutput* output) {
  std::string bytes;
  LoadedPage loaded;
  if (auto failure = Load(args, args.pages[0], context, &bytes, &loaded)) return failure;
  const std::vector<std::string>& rules = loaded.rules.rules();
  const std::vector<std::string>& display = loaded.rules.display();
  if (!args.json) {
    for (const std::string& line : args.display ? display : rules) {
      output->out += line;
      output->out += '\n';
    }
    return std::nullopt;
  }
  std::vector<std::string> items;
  for (size_t i = 0; i < rules.size(); ++i) items.push_back(JsonRule(rules[i], display[i]));
  output->out += "{\n  \"rules\": " + JsonArray(items) + "\n}\n";
  return std::nullopt;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// --template, else the program folder's template, else the one installed
// beside the program.
std::optional<Failure> FindTemplate(const Args& args, const CliContext& context,
                                    std::string* path) {
  if (args.template_path) {
    *path = *args.template_path;
    return std::nullopt;
  }
  std::string looked;
  const std::string folder = ReadProgramFolder();
  const std::string profile = ProfilePath(kSettingsFile);
  if (!folder.empty()) {
    *path = ProgramFolderFile(folder, kTemplateFileName);
    if (Exists(*path)) return std::nullopt;
    looked = *path + " (main dir in " + profile + ")";
  } else {
    looked = profile + " (no main dir)";
  }
  if (!context.program_path.empty()) {
    const std::string beside = context.program_path.substr(0, context.program_path.rfind('/') + 1);
    *path = ProgramFolderFile(beside, kTemplateFileName);
    if (Exists(*path)) return std::nullopt;
    looked += ", " + *path + " (beside the program)";
  } else {
    looked += ", /proc/self/exe (unreadable, so not beside the program)";
  }
  return Failure{1, "cannot find the script template; looked in " + looked +
                        "; name one with --template"};
}

// Builds one page and puts it where the options say: OUT, the page itself,
// or standard output; --diff prints the diff in the page's stead.
std::optional<Failure> BuildPage(const Args& args, const std::string& page,
                                 const std::string& template_path, const CliContext& context,
                                 CliOutput* output) {
  std::string bytes;
  LoadedPage loaded;
  if (auto failure = Load(args, page, context, &bytes, &loaded)) return failure;

  BuildChoices choices;
  choices.selected_form = loaded.selected_form;
  choices.account_text = *args.account;
  choices.form_number = *args.form_number;
  choices.embedded = args.embedded;
  if (args.rules_given) {
    choices.rules = args.rules;
  } else if (!args.no_rules) {
    choices.rules = loaded.rules.rules();
  }
  std::string original;
  if (args.diff) original = bytes;
  BuildOutcome built =
      BuildFromPage(template_path, std::move(bytes), &loaded.forms, std::move(choices));
  if (built.kind == BuildOutcome::kFileError) {
    return Failure{1, CommandLineText({built.message, built.reason})};
  }
  if (built.kind != BuildOutcome::kBuilt) return PageFailure(1, page, built.message);

  std::optional<std::string> target;
  if (args.in_place) target = page;
  if (args.out_path && *args.out_path != kStandardStream) target = *args.out_path;
  if (target) {
    FileError error;
    if (!WriteFileAtomically(*target, built.page, &error)) {
      return Failure{1, CommandLineText(error)};
    }
  }
  if (args.diff) {
    output->out += UnifiedDiff(original, built.page, built.changes, page, target.value_or(page));
  } else if (!target) {
    output->out = std::move(built.page);
  }
  return std::nullopt;
}

// Each page on its own: a page that fails is told and the others go on.
void Build(const Args& args, const CliContext& context, CliOutput* output,
           std::vector<Failure>* failures) {
  if (!args.embedded && !AccountIdAccepted(*args.account)) {
    failures->push_back({2, "account ID " + Quoted(*args.account) + " is outside " +
                                std::to_string(kFirstAccountId) + " to " +
                                std::to_string(kLastAccountId) + ". " +
                                std::string(kAccountRefusedMessage)});
    return;
  }
  for (const std::string& rule : args.rules) {
    if (auto why = WhyRuleCannotBeStored(rule)) {
      failures->push_back({2, *why});
      return;
    }
  }
  std::string template_path;
  if (auto failure = FindTemplate(args, context, &template_path)) {
    failures->push_back(*failure);
    return;
  }
  for (const std::string& page : args.pages) {
    if (auto failure = BuildPage(args, page, template_path, context, output)) {
      if (args.in_place) failure->code = 1;
      failures->push_back(*failure);
    }
  }
}

// The wizard and skelvane-cli find the template and the help through this.
std::optional<Failure> SetProgramFolder(const Args& args) {
  std::string folder = args.pages[0];
  if (folder.empty()) return UsageError("set-program-folder takes a folder, not ''");
  if (!folder.ends_with('/')) folder += '/';
  FileError error;
  if (!WriteProfileString(kSettingsFile, kSettingsSection, kProgramFolderKey, folder, &error)) {
    return Failure{1, CommandLineText(error)};
  }
  return std::nullopt;
}

}  // namespace

CliContext ProcessContext() {
  CliContext context;
  context.read_input = [](std::string* bytes) { return ReadOpenFile(STDIN_FILENO, bytes); };
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n > 0 && static_cast<size_t>(n) < path.size()) context.program_path = path.substr(0, n);
  return context;
}

int RunCli(const std::vector<std::string>& argv, CliOutput* output) {
  return RunCli(argv, ProcessContext(), output);
}

int RunCli(const std::vector<std::string>& argv, const CliContext& context, CliOutput* output) {
  Args args;
  std::vector<Failure> failures;
  if (std::optional<Failure> failure = Parse(argv, &args)) {
    failures.push_back(*failure);
  } else if (args.help) {
    output->out = kHelp;
    return 0;
  } else if (args.version) {
    output->out = std::string(kProgram) + " " + SKELVANE_VERSION + "\n";
    return 0;
  } else {
    std::optional<Failure> single;
    switch (args.command) {
      case Command::kForms: single = Forms(args, context, output); break;
      case Command::kFields: single = Fields(args, context, output); break;
      case Command::kRules: single = Rules(args, context, output); break;
      case Command::kBuild: Build(args, context, output, &failures); break;
      case Command::kSetProgramFolder: single = SetProgramFolder(args); break;
    }
    if (single) failures.push_back(*single);
  }
  if (failures.empty()) return 0;
  // A batch keeps the diffs of the pages that went through.
  if (!args.in_place) output->out.clear();
  int code = 0;
  for (const Failure& failure : failures) {
    output->err += std::string(kProgram) + ": " + failure.message + "\n";
    if (failure.usage) output->err += kTryHelp;
    code = std::max(code, failure.code);
  }
  return code;
}

}  // namespace skelvane
