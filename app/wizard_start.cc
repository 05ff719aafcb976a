/*
 * Gathers what the wizard needs at start-up: the program folder and help file, the stored account
 * ID if it is in range, the embedded mode and its page, and the window title.
 */
#include "app/wizard_start.h"

#include "job/program_folder.h"
#include "job/settings.h"
#include "output/processor_account.h"
#include "page/bytes.h"
#include "platform/profile.h"

namespace skelvane {

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return line;
}

WizardStart ReadWizardStart(std::string_view command_line) {
  WizardStart start;
  start.program_folder = ReadProgramFolder();
  start.help_file = ProgramFolderFile(start.program_folder, kHelpFileName);
  // The stored ID is shown only when it is one the service can have.
  const int stored =
      ReadLeadingInt(ReadProfileString(kSettingsFile, kSettingsSection, kAccountIdKey, "0"));
  // An ID outside kFirstHookedAccount to kLastAccountId leaves account_text empty.
  if (stored >= kFirstHookedAccount && stored <= kLastAccountId) start.account_text = std::to_string(stored);
  if (command_line.starts_with(kEmbeddedPrefix)) {
    start.embedded = true;
    // "tn-/home/me/order.htm" gives embedded_path "/home/me/order.htm"; a line without the prefix
    // leaves embedded false.
    start.embedded_path = std::string(command_line.substr(kEmbeddedPrefix.size()));
  }
  return start;
}

std::string WindowTitle() {
  std::string title = "Ruv Ovaz Odidedera zer Oruridoro by Skelvane";
  std::string custom = ReadProfileString(kSettingsFile, kSettingsSection, kCustomTitleKey, "");
  // An empty "custom" setting leaves the plain product title.
  if (!custom.empty()) title += " for " + custom;
  return title;
}

}  // namespace skelvane
