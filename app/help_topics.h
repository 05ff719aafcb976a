// Where the wizard's help requests go: the help file's two windows and the topics the pages open.
#pragma once

#include <string_view>

namespace skelvane {

inline constexpr std::string_view kSmallHelpWindow = "proc1";  // beside the wizard
inline constexpr std::string_view kLargeHelpWindow = "main";   // the tutorial

// Help contexts: the steps of a run, and making validation rules.
inline constexpr int kStepsHelpContext = 1001;
inline constexpr int kValidationHelpContext = 1002;

}  // namespace skelvane
