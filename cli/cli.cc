#include "cli/cli.h"

#include <optional>
#include <string_view>

#include "job/build_job.h"
#include "job/page_loader.h"
#include "job/settings.h"
#include "output/processor_account.h"
#include "page/bytes.h"
#include "page/form_numbering.h"
#include "page/page_encoding.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "rules/stored_rules.h"

namespace skelvane {
namespace {

constexpr std::string_view kVersion = "skelvane-cli 0.1.0\n";

constexpr std::string_view kUsage =
    "Usage: skelvane-cli COMMAND PAGE [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  forms PAGE                 list the page's forms: number, TAB, start tag\n"
    "  fields PAGE [--select K]   list the fields of form K (1 to 3, default 1;\n"
    "                             counts only when the page holds several forms)\n"
    "  rules PAGE [--display]     list the validation rules stored in the page,\n"
    "                             or, with --display, how the wizard lists them\n"
    "  build PAGE --account TEXT --form-number N [--select K] [--embedded]\n"
    "        [--rule RULE]... [--no-rules] [--template FILE] [-o OUT]\n"
    "                             write the updated page to OUT (replaced whole\n"
    "                             or not at all) or to standard output\n"
    "  set-program-folder DIR     record DIR as the program folder (\"main dir\"\n"
    "                             in skelvane.ini; a \"/\" is added at its end)\n"
    "\n"
    "build takes the page's stored rules unless --rule (exactly these rule\n"
    "strings, in order) or --no-rules is given. Without --embedded the account\n"
    "ID must lie between 12864 and 99999; with it, TEXT is used as it stands.\n"
    "N is the processor's form number, 1 to 10.\n"
    "\n"
    "The template defaults to skmodel.txt in the program folder, the value of\n"
    "\"main dir\" in section [Settings] of skelvane.ini in $SKELVANE_PROFILE_DIR,\n"
    "else $XDG_CONFIG_HOME/skelvane, else ~/.config/skelvane (used as a prefix,\n"
    "so it ends with \"/\").\n"
    "\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 done, 1 the page cannot be processed or a file cannot be\n"
    "opened or written (the message ends with the system's reason), 2 wrong\n"
    "usage or a refused argument.\n";

struct Args {
  std::string command;
  std::string page;
  std::optional<int> select;
  bool display = false;
  std::optional<std::string> account;
  std::optional<int> form_number;
  bool embedded = false;
  std::vector<std::string> rules;
  bool rules_given = false;
  bool no_rules = false;
  std::optional<std::string> template_path;
  std::optional<std::string> out_path;
};

struct Failure {
  int code;
  std::string message;
};

bool ParseSmallInt(std::string_view s, int lo, int hi, int* value) {
  if (s.empty() || s.size() > 3) return false;
  int v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

std::optional<Failure> Parse(const std::vector<std::string>& argv, Args* args) {
  auto usage = [](std::string why) { return Failure{2, "skelvane-cli: " + why}; };
  std::vector<std::string> positional;
  bool options_done = false;
  for (size_t i = 0; i < argv.size(); ++i) {
    std::string arg = argv[i];
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::optional<std::string> inline_value;
    if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      inline_value = arg.substr(eq + 1);
      arg.resize(eq);
    }
    auto value = [&](std::string* v) -> bool {
      if (inline_value) {
        *v = *inline_value;
        return true;
      }
      if (i + 1 >= argv.size()) return false;
      *v = argv[++i];
      return true;
    };
    auto flag = [&](bool* f) -> bool {
      *f = true;
      return !inline_value;
    };
    std::string v;
    if (arg == "--display") {
      if (!flag(&args->display)) return usage("--display takes no value");
    } else if (arg == "--embedded") {
      if (!flag(&args->embedded)) return usage("--embedded takes no value");
    } else if (arg == "--no-rules") {
      if (!flag(&args->no_rules)) return usage("--no-rules takes no value");
    } else if (arg == "--select") {
      int k = 0;
      if (!value(&v) || !ParseSmallInt(v, 1, kMaxChoosableForm, &k)) {
        return usage("--select takes a form choice from 1 to " +
                     std::to_string(kMaxChoosableForm));
      }
      args->select = k;
    } else if (arg == "--form-number") {
      int n = 0;
      if (!value(&v) || !ParseSmallInt(v, kFirstFormNumber, kLastFormNumber, &n)) {
        return usage("--form-number takes a number from " + std::to_string(kFirstFormNumber) +
                     " to " + std::to_string(kLastFormNumber));
      }
      args->form_number = n;
    } else if (arg == "--account") {
      if (!value(&v)) return usage("--account takes the account ID");
      args->account = v;
    } else if (arg == "--rule") {
      if (!value(&v)) return usage("--rule takes a rule string");
      args->rules.push_back(v);
      args->rules_given = true;
    } else if (arg == "--template") {
      if (!value(&v)) return usage("--template takes a file");
      args->template_path = v;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(&v)) return usage(arg + " takes a file");
      args->out_path = v;
    } else {
      return usage("unknown option " + arg);
    }
  }
  if (positional.empty()) return usage("no command given");
  args->command = positional[0];
  if (args->command != "forms" && args->command != "fields" && args->command != "rules" &&
      args->command != "build" && args->command != "set-program-folder") {
    return usage("unknown command " + args->command);
  }
  if (positional.size() != 2) {
    return usage(args->command + " takes exactly one " +
                 (args->command == "set-program-folder" ? "DIR" : "PAGE"));
  }
  args->page = positional[1];

  const bool build = args->command == "build";
  auto only = [&](bool given, std::string_view option, bool allowed) -> std::optional<Failure> {
    if (given && !allowed) return usage(std::string(option) + " does not go with " + args->command);
    return std::nullopt;
  };
  for (auto check : {only(args->select.has_value(), "--select", build || args->command == "fields"),
                     only(args->display, "--display", args->command == "rules"),
                     only(args->account.has_value(), "--account", build),
                     only(args->form_number.has_value(), "--form-number", build),
                     only(args->embedded, "--embedded", build),
                     only(args->rules_given, "--rule", build),
                     only(args->no_rules, "--no-rules", build),
                     only(args->template_path.has_value(), "--template", build),
                     only(args->out_path.has_value(), "-o", build)}) {
    if (check) return check;
  }
  if (build) {
    if (!args->account) return usage("build needs --account");
    if (!args->form_number) return usage("build needs --form-number");
    if (args->rules_given && args->no_rules) return usage("--rule and --no-rules exclude each other");
  }
  return std::nullopt;
}

// Loads the page as the wizard does, with the dialog answered by --select.
std::optional<Failure> Load(const Args& args, std::string* bytes, LoadedPage* loaded) {
  FileError error;
  if (!ReadWholeFile(args.page, bytes, &error)) return Failure{1, CommandLineText(error)};
  const int choice = args.select.value_or(1);
  auto dialog = [choice](const std::vector<std::string_view>&, int) { return choice; };
  *loaded = args.command == "build" ? LoadPageForBuild(*bytes, 1, dialog)
                                    : LoadPage(*bytes, 1, dialog);
  if (loaded->unreadable) return Failure{1, *loaded->unreadable};
  if (loaded->forms.empty()) return Failure{1, std::string(kNoFormMessage)};
  if (static_cast<size_t>(loaded->selected_form) > loaded->forms.size()) {
    return Failure{2, "skelvane-cli: the page holds " + std::to_string(loaded->forms.size()) +
                          " forms; there is no form " + std::to_string(loaded->selected_form)};
  }
  return std::nullopt;
}

std::optional<Failure> Forms(const Args& args, CliOutput* output) {
  std::string bytes;
  FileError error;
  if (!ReadWholeFile(args.page, &bytes, &error)) return Failure{1, CommandLineText(error)};
  const std::string_view page = bytes;
  if (auto unreadable = UnreadableEncodingMessage(page)) return Failure{1, *unreadable};
  const std::vector<FormTag> forms = NumberForms(page);
  if (forms.empty()) return Failure{1, std::string(kNoFormMessage)};
  for (size_t i = 0; i < forms.size(); ++i) {
    output->out += std::to_string(i + 1);
    output->out += '\t';
    output->out += FormTagText(page, forms[i]);
    output->out += '\n';
  }
  return std::nullopt;
}

std::optional<Failure> Fields(const Args& args, CliOutput* output) {
  std::string bytes;
  LoadedPage loaded;
  if (auto failure = Load(args, &bytes, &loaded)) return failure;
  for (const std::string& field : loaded.fields) {
    output->out += field;
    output->out += '\n';
  }
  return std::nullopt;
}

std::optional<Failure> Rules(const Args& args, CliOutput* output) {
  std::string bytes;
  LoadedPage loaded;
  if (auto failure = Load(args, &bytes, &loaded)) return failure;
  for (const std::string& line : args.display ? loaded.rules.display() : loaded.rules.rules()) {
    output->out += line;
    output->out += '\n';
  }
  return std::nullopt;
}

std::optional<Failure> Build(const Args& args, CliOutput* output) {
  if (!args.embedded && !AccountIdAccepted(*args.account)) {
    return Failure{2, std::string(kAccountRefusedMessage)};
  }
  for (const std::string& rule : args.rules) {
    if (auto why = WhyRuleCannotBeStored(rule)) return Failure{2, *why};
  }
  std::string bytes;
  LoadedPage loaded;
  if (auto failure = Load(args, &bytes, &loaded)) return failure;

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
  const std::string template_path =
      args.template_path.value_or(TemplatePath(ReadProgramFolder()));
  BuildOutcome built =
      BuildFromPage(template_path, std::move(bytes), &loaded.forms, std::move(choices));
  if (built.kind != BuildOutcome::kBuilt) {
    return Failure{1, CommandLineText({built.message, built.reason})};
  }
  if (!args.out_path) {
    output->out = std::move(built.page);
    return std::nullopt;
  }
  FileError error;
  if (!WriteFileAtomically(*args.out_path, built.page, &error)) {
    return Failure{1, CommandLineText(error)};
  }
  return std::nullopt;
}

// The wizard and skelvane-cli find the template and the help through this.
std::optional<Failure> SetProgramFolder(const Args& args) {
  if (args.page.empty()) return Failure{2, "skelvane-cli: set-program-folder takes a folder"};
  std::string folder = args.page;
  if (!folder.ends_with('/')) folder += '/';
  FileError error;
  if (!WriteProfileString(kSettingsFile, kSettingsSection, kProgramFolderKey, folder, &error)) {
    return Failure{1, CommandLineText(error)};
  }
  return std::nullopt;
}

}  // namespace

int RunCli(const std::vector<std::string>& argv, CliOutput* output) {
  for (const std::string& arg : argv) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      output->out = kUsage;
      return 0;
    }
    if (arg == "--version") {
      output->out = kVersion;
      return 0;
    }
  }
  Args args;
  std::optional<Failure> failure = Parse(argv, &args);
  if (!failure) {
    if (args.command == "forms") failure = Forms(args, output);
    if (args.command == "fields") failure = Fields(args, output);
    if (args.command == "rules") failure = Rules(args, output);
    if (args.command == "build") failure = Build(args, output);
    if (args.command == "set-program-folder") failure = SetProgramFolder(args);
  }
  if (!failure) return 0;
  output->out.clear();
  output->err = failure->message + "\n";
  if (failure->code == 2 && failure->message.starts_with("skelvane-cli:")) {
    output->err += "\n";
    output->err += kUsage;
  }
  return failure->code;
}

}  // namespace skelvane
