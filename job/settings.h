// The settings the wizard and skelvane-cli share: where they live, their
// keys, and the program folder that holds the script template.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

inline constexpr std::string_view kSettingsFile = "skelvane.ini";
inline constexpr std::string_view kEditorSettingsFile = "tindral.ini";
inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kProgramFolderKey = "main dir";
inline constexpr std::string_view kAccountIdKey = "sk_id";
inline constexpr std::string_view kCustomTitleKey = "custom";
inline constexpr std::string_view kCompletionKey = "val_comp";  // in the editor's file

inline constexpr std::string_view kTemplateFileName = "skmodel.txt";

// "main dir" of skelvane.ini, or "" when unset. A plain prefix: it ends in
// "/" when set right.
[[nodiscard]] std::string ReadProgramFolder();

// The script template inside a program folder: "/opt/sk/" -> "/opt/sk/skmodel.txt".
[[nodiscard]] std::string TemplatePath(std::string_view program_folder);

}  // namespace skelvane
