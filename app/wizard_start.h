// How the wizard starts: settings read from skelvane.ini and the run mode
// taken from the command line. No widgets here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skelvane {

inline constexpr std::string_view kEmbeddedPrefix = "tn-";

struct WizardStart {
  std::string program_folder;  // "main dir", used as a plain prefix
  std::string account_text;    // EditID at start: the stored ID when accepted
  bool embedded = false;
  std::string embedded_path;  // the page the sibling editor named
  std::string help_file;      // the program folder's skelvane.hlp
};

// The program's arguments joined by single blanks, so that an unquoted path
// with blanks ("tn-/home/me/My Pages/order.htm") stays one path.
[[nodiscard]] std::string JoinCommandLine(const std::vector<std::string>& arguments);

[[nodiscard]] WizardStart ReadWizardStart(std::string_view command_line);

// The window title: the product title, and " for " and the "custom" setting
// when it is set.
[[nodiscard]] std::string WindowTitle();

}  // namespace skelvane
