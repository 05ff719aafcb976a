// The settings the wizard and skelvane-cli share: where they live, their
// keys, and where the program folder is recorded.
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

// "main dir" of skelvane.ini, or "" when unset. A plain prefix: it ends in
// "/" when set right (see job/program_folder.h).
[[nodiscard]] std::string ReadProgramFolder();

}  // namespace skelvane
