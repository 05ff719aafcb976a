// The links to the service's web pages: the address goes into the link file
// of the program folder, and the launcher opens what that file holds.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

inline constexpr std::string_view kSignUpSection = "sksu";
inline constexpr std::string_view kHomeSection = "skhome";
inline constexpr std::string_view kHelpLinkSection = "skhelp";  // a web address in a help topic
inline constexpr std::string_view kSignUpAddress = "https://www.skelvane.com/signupw.htm";
inline constexpr std::string_view kHomeAddress = "https://www.skelvane.com/";

struct LinkLaunch {
  std::string link_file;  // the program folder's lk.dat
  std::string program;    // the program folder's wlaunch.exe
  std::string argument;   // "GM4," + link file + "," + section
};

[[nodiscard]] LinkLaunch MakeLinkLaunch(std::string_view program_folder,
                                        std::string_view section);

}  // namespace skelvane
