// The program folder ("main dir" of skelvane.ini): the files the wizard and
// skelvane-cli find there, by name, and the one way to name one of them.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

inline constexpr std::string_view kTemplateFileName = "skmodel.txt";  // the script template
inline constexpr std::string_view kHelpFileName = "skelvane.hlp";
inline constexpr std::string_view kLinkFileName = "lk.dat";  // the address a web link opens
inline constexpr std::string_view kLinkLauncherName = "wlaunch.exe";
inline constexpr std::string_view kBrowserLauncherName = "vozuzado.exe";  // Test's browser

// The folder is a plain prefix that ends in "/" when set right:
// ("/opt/sk/", "skmodel.txt") -> "/opt/sk/skmodel.txt". An empty folder is
// the current one, named explicitly so that a program started by this name
// is not looked up on PATH: ("", "wlaunch.exe") -> "./wlaunch.exe".
[[nodiscard]] std::string ProgramFolderFile(std::string_view program_folder,
                                            std::string_view file_name);

}  // namespace skelvane
