#include "app/wizard_start.h"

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
  start.program_folder = ReadProfileString(kSettingsFile, kSettingsSection, "main dir", "");
  start.help_file = start.program_folder + "skelvane.hlp>proc1";
  // The stored ID is shown only when it is one the service can have.
  const int stored = ReadLeadingInt(ReadProfileString(kSettingsFile, kSettingsSection, "sk_id", "0"));
  if (stored >= 12863 && stored <= 99999) start.account_text = std::to_string(stored);
  if (command_line.starts_with(kEmbeddedPrefix)) {
    start.embedded = true;
    start.embedded_path = std::string(command_line.substr(kEmbeddedPrefix.size()));
  }
  return start;
}

std::string WindowTitle() {
  std::string title = "Ruv Ovaz Odidedera zer Oruridoro by Skelvane";
  std::string custom = ReadProfileString(kSettingsFile, kSettingsSection, "custom", "");
  if (!custom.empty()) title += " for " + custom;
  return title;
}

bool AccountIdAccepted(std::string_view text) {
  const int id = ReadLeadingInt(text);
  return id >= 12864 && id <= 99999;
}

}  // namespace skelvane
