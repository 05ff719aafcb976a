#include "cli/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>

#include "cli/args.h"
#include "cli/browser_start.h"
#include "cli/json_text.h"
#include "cli/message_text.h"
#include "cli/submission_json.h"
#include "job/build_job.h"
#include "job/page_loader.h"
#include "job/program_folder.h"
#include "job/settings.h"
#include "output/page_builder.h"
#include "output/page_change.h"
#include "output/page_diff.h"
#include "output/processor_account.h"
#include "output/validation_block.h"
#include "page/form_numbering.h"
#include "page/page_encoding.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/write_target.h"
#include "rules/rule_reader.h"
#include "rules/rule_type.h"
#include "rules/stored_rules.h"
#include "standin/served_copy.h"
#include "standin/stand_in.h"

#ifndef SKELVANE_VERSION
#define SKELVANE_VERSION "unknown"
#endif

namespace skelvane {
namespace {

constexpr std::string_view kProgram = "skelvane-cli";
constexpr std::string_view kTryHelp = "Try 'skelvane-cli --help'.\n";
constexpr std::string_view kStandardInputName = "standard input";

struct Failure {
  int code;
  std::string message;  // after "skelvane-cli: "
  bool usage = false;   // followed by the hint to --help
  std::string way_out = {};  // a line after the message, also after "skelvane-cli: "; or none
};

Failure UsageError(std::string why) { return {2, std::move(why), true}; }

// Tells each failure as it comes, through CliContext::tell or else into
// CliOutput::err, and keeps the exit code.
class Messages {
 public:
  Messages(const CliContext& context, CliOutput* output) : context_(context), output_(output) {}

  void Fail(const Failure& failure) {
    std::string text = std::string(kProgram) + ": " + failure.message + "\n";
    if (!failure.way_out.empty()) text += std::string(kProgram) + ": " + failure.way_out + "\n";
    if (failure.usage) text += kTryHelp;
    Tell(text);
    code_ = std::max(code_, failure.code);
  }

  // Told the same way; the exit code stays.
  void Warn(const std::string& message) {
    Tell(std::string(kProgram) + ": warning: " + message + "\n");
  }

  // A line that is neither: what a long run is doing.
  void Note(const std::string& message) { Tell(std::string(kProgram) + ": " + message + "\n"); }

  [[nodiscard]] int code() const { return code_; }

 private:
  void Tell(const std::string& text) {
    if (context_.tell) {
      context_.tell(text);
    } else {
      output_->err += text;
    }
  }

  const CliContext& context_;
  CliOutput* output_;
  int code_ = 0;
};

// What messages call a page: its path as given, or standard input.
std::string PageName(std::string_view page) {
  return std::string(page == kStandardStream ? kStandardInputName : page);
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

// A message about the page, after its name; page text in it is escaped.
Failure PageFailure(int code, const std::string& page, std::string_view message) {
  return Failure{code, PageName(page) + ": " + MessageText(message)};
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

// What the diff calls a page or OUT: the file at the end of its links,
// the one read and replaced, since patch refuses to patch through a link.
// That file is named from the working folder where it lies inside it, as
// patch also refuses names with ".." and absolute names; other paths stand
// as given.
std::string DiffName(const std::string& path) {
  WriteTarget target;
  std::string reason;
  if (path == kStandardStream || !ResolveWriteTarget(path, &target, &reason) ||
      target.path == path) {
    return path;
  }
  char* real_folder = ::realpath(target.folder.empty() ? "." : target.folder.c_str(), nullptr);
  if (real_folder == nullptr) return target.path;
  std::string name = real_folder;
  std::free(real_folder);
  if (!name.ends_with('/')) name += '/';
  name += target.path.substr(target.folder.size());
  if (path.starts_with('/')) return name;
  char* here = ::realpath(".", nullptr);
  if (here == nullptr) return name;
  std::string prefix = here;
  std::free(here);
  if (!prefix.ends_with('/')) prefix += '/';
  return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

// The template a build uses: a file read afresh for each page, or the text
// of standard input, which can be read only once.
struct ScriptTemplate {
  std::string path;
  std::optional<std::string> text;
};

// Builds one page and puts it where the options say: OUT, the page itself,
// or standard output; --diff prints the diff in the page's stead.
std::optional<Failure> BuildPage(const Args& args, const std::string& page,
                                 const ScriptTemplate& script_template, const CliContext& context,
                                 CliOutput* output, Messages* messages) {
  std::optional<std::string> target;
  if (args.in_place) target = page;
  if (args.out_path && *args.out_path != kStandardStream) target = *args.out_path;
  // A target that may not be replaced is refused before anything is read,
  // as a shell refuses a redirect before the command runs: a FIFO would
  // wait for a writer, a device be read to no end.
  ReplaceTarget replace;
  if (target) {
    FileError error;
    if (!MayReplace(*target, &replace, &error)) return Failure{1, CommandLineText(error)};
  }
  std::string bytes;
  LoadedPage loaded;
  if (auto failure = Load(args, page, context, &bytes, &loaded)) return failure;

  BuildChoices choices;
  choices.selected_form = loaded.selected_form;
  choices.account_text = *args.account;
  choices.form_number = *args.form_number;
  choices.embedded = args.embedded;
  choices.script_before_form = args.script_before_form;
  if (args.rules_given) {
    choices.rules = args.rules;
  } else if (!args.no_rules) {
    choices.rules = loaded.rules.rules();
  }
  std::string original;
  if (args.diff) original = bytes;
  BuildOutcome built =
      script_template.text
          ? BuildWithTemplate(*script_template.text, std::move(bytes), &loaded.forms,
                              std::move(choices))
          : BuildFromPage(script_template.path, std::move(bytes), &loaded.forms,
                          std::move(choices));
  if (built.kind == BuildOutcome::kFileError) {
    return Failure{1, CommandLineText({built.message, built.reason})};
  }
  if (built.kind != BuildOutcome::kBuilt) {
    Failure failure = PageFailure(1, page, built.message);
    // An include file has no head or body of its own.
    if (built.message == kMissingHeadMessage) {
      failure.way_out = "to put the script just before the form, use --script-before-form";
    }
    return failure;
  }

  if (target) {
    FileError error;
    if (!WriteFileAtomically(*target, built.page, &error)) {
      return Failure{1, CommandLineText(error)};
    }
    if (replace.links > 1) {
      const size_t others = replace.links - 1;
      messages->Warn(*target + " had " + std::to_string(replace.links) + " hard links; " +
                     (others == 1 ? "the other link keeps"
                                  : "the other " + std::to_string(others) + " keep") +
                     " the old page");
    }
  }
  if (args.diff) {
    output->out += UnifiedDiff(original, built.page, built.changes, DiffName(page),
                               DiffName(target.value_or(page)));
  } else if (!target) {
    output->out = std::move(built.page);
  }
  return std::nullopt;
}

// Each page on its own: a page that fails is told before the next one is
// read, the others go on, and a batch ends with how many failed.
void Build(const Args& args, const CliContext& context, CliOutput* output, Messages* messages) {
  if (!args.embedded && !AccountIdAccepted(*args.account)) {
    messages->Fail({2, "account ID " + Quoted(*args.account) + " is outside " +
                           std::to_string(kFirstAccountId) + " to " +
                           std::to_string(kLastAccountId) + ". " +
                           std::string(kAccountRefusedMessage)});
    return;
  }
  for (const std::string& rule : args.rules) {
    if (auto why = WhyRuleCannotBeBuilt(rule)) {
      messages->Fail({2, MessageText(*why)});
      return;
    }
  }
  ScriptTemplate script_template;
  if (auto failure = FindTemplate(args, context, &script_template.path)) {
    messages->Fail(*failure);
    return;
  }
  if (script_template.path == kStandardStream) {
    script_template.text.emplace();
    if (auto failure = ReadPage(std::string(kStandardStream), context, &*script_template.text)) {
      messages->Fail(*failure);
      return;
    }
  }
  size_t failed = 0;
  for (const std::string& page : args.pages) {
    if (auto failure = BuildPage(args, page, script_template, context, output, messages)) {
      if (args.in_place) failure->code = 1;
      messages->Fail(*failure);
      ++failed;
    }
  }
  if (args.in_place && failed > 0) {
    const size_t pages = args.pages.size();
    messages->Fail({1, std::to_string(failed) + " of " + std::to_string(pages) +
                           (pages == 1 ? " page" : " pages") + " not updated"});
  }
}

// Serves the page as it stands on disk, read afresh for each request so
// that an edit shows when the browser reloads, until the process is told
// to stop. Each submission is one JSON line on standard output.
std::optional<Failure> Try(const Args& args, const CliContext& context, CliOutput* output,
                           Messages* messages) {
  const std::string& path = args.pages[0];
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return Failure{1, CommandLineText(SystemError("Cannot open file " + path, errno))};
  }
  if (!S_ISREG(st.st_mode)) {
    return Failure{1, CommandLineText({"Cannot open file " + path,
                                       S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                                                           : kNotRegularFile})};
  }
  std::string bytes;
  FileError error;
  if (!ReadWholeFile(path, &bytes, &error)) return Failure{1, CommandLineText(error)};
  if (auto unreadable = UnreadableEncodingMessage(bytes)) return PageFailure(1, path, *unreadable);
  if (ProcessorForms(bytes).empty()) {
    messages->Warn(path + ": no form posts to the processor, so none will post to the stand-in; "
                          "try the page that build wrote");
  }
  const std::optional<std::string> token = NewToken();
  if (!token) return Failure{1, "cannot draw a random token for the addresses"};

  // Handlers run on the server's threads.
  std::mutex lock;
  bool output_failed = false;
  const size_t slash = path.rfind('/');
  StandInSetup setup;
  setup.folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  setup.page_name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  setup.token = *token;
  setup.page = [&]() -> std::optional<std::string> {
    std::string now;
    FileError failed;
    if (ReadWholeFile(path, &now, &failed)) return now;
    const std::lock_guard<std::mutex> held(lock);
    messages->Warn(CommandLineText(failed));
    return std::nullopt;
  };
  setup.on_submission = [&](const Submission& submission) {
    const std::string line = SubmissionJson(submission) + "\n";
    const std::lock_guard<std::mutex> held(lock);
    if (!context.write_out) {
      output->out += line;
    } else if (!context.write_out(line) && !output_failed) {
      output_failed = true;
      messages->Warn(std::string("Cannot write standard output: ") + std::strerror(errno));
    }
  };
  const StandIn stand_in(std::move(setup));
  if (!context.serve) return Failure{1, "cannot serve pages from here"};
  const int port = args.port.value_or(0);
  const std::optional<std::string> why =
      context.serve(stand_in, port, [&](int listening_port) {
        const std::string address = stand_in.Address(listening_port);
        const std::lock_guard<std::mutex> held(lock);
        messages->Note("serving " + path + " at " + address + "; interrupt to stop");
        if (!args.open) return;
        const std::optional<std::string> not_started =
            context.open_browser ? context.open_browser(address)
                                 : std::optional<std::string>("cannot start a browser from here");
        if (not_started) messages->Warn(*not_started);
      });
  if (why) {
    return Failure{1, "cannot listen on 127.0.0.1" +
                          (port == 0 ? std::string(" (any port)") : ":" + std::to_string(port)) +
                          ": " + *why};
  }
  return std::nullopt;
}

// `relative` read from the working folder, without its "." steps and
// doubled slashes; ".." steps stay, as only the system knows where they
// lead through links. ("sk/./x", in /home/a) -> "/home/a/sk/x".
std::optional<std::string> FromWorkingFolder(std::string_view relative, int* error_number) {
  char* here = ::getcwd(nullptr, 0);
  if (here == nullptr) {
    *error_number = errno;
    return std::nullopt;
  }
  std::string path = here;
  std::free(here);
  while (!relative.empty()) {
    const size_t slash = relative.find('/');
    const std::string_view step = relative.substr(0, slash);
    relative.remove_prefix(slash == std::string_view::npos ? relative.size() : slash + 1);
    if (step.empty() || step == ".") continue;
    if (!path.ends_with('/')) path += '/';
    path += step;
  }
  return path;
}

// The wizard and skelvane-cli find the template and the help through this,
// as a plain prefix: so it is stored absolute, and only a folder that holds
// the template is taken.
std::optional<Failure> SetProgramFolder(const Args& args) {
  std::string folder = args.pages[0];
  if (folder.empty()) return UsageError("set-program-folder takes a folder, not ''");
  // The profile's line would end there and keep only the folder's start.
  if (folder.find_first_of("\r\n") != std::string::npos) {
    return UsageError("set-program-folder takes a folder without a line break, not " +
                      Quoted(MessageText(folder)));
  }
  if (!folder.starts_with('/')) {
    int error_number = 0;
    std::optional<std::string> absolute = FromWorkingFolder(folder, &error_number);
    if (!absolute) {
      return Failure{1, CommandLineText(SystemError("Cannot find the working folder",
                                                    error_number))};
    }
    folder = std::move(*absolute);
  }
  if (!folder.ends_with('/')) folder += '/';
  const std::string refused = "cannot use " + folder + " as the program folder: ";
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return Failure{2, refused + std::strerror(errno)};
  const std::string script_template = ProgramFolderFile(folder, kTemplateFileName);
  if (::stat(script_template.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return Failure{2, refused + "it holds no script template " + std::string(kTemplateFileName)};
  }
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
  context.open_browser = StartBrowser;
  return context;
}

int RunCli(const std::vector<std::string>& argv, CliOutput* output) {
  return RunCli(argv, ProcessContext(), output);
}

int RunCli(const std::vector<std::string>& argv, const CliContext& context, CliOutput* output) {
  Args args;
  Messages messages(context, output);
  if (std::optional<std::string> why = ParseArgs(argv, &args)) {
    messages.Fail(UsageError(std::move(*why)));
  } else if (args.help) {
    output->out = HelpText();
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
      case Command::kBuild: Build(args, context, output, &messages); break;
      case Command::kSetProgramFolder: single = SetProgramFolder(args); break;
      case Command::kTry: single = Try(args, context, output, &messages); break;
    }
    if (single) messages.Fail(*single);
  }
  // A batch keeps the diffs of the pages that went through.
  if (messages.code() != 0 && !args.in_place) output->out.clear();
  return messages.code();
}

}  // namespace skelvane
