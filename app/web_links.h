// The links to the service's web pages: the address goes into the link file
// lk.dat, and the launcher opens what that file holds.
#pragma once

#include <string>
#include <string_view>

namespace skelvane {

inline constexpr std::string_view kSignUpSection = "sksu";
inline constexpr std::string_view kHomeSection = "skhome";
inline constexpr std::string_view kSignUpAddress = "https://www.skelvane.com/signupw.htm";
inline constexpr std::string_view kHomeAddress = "https://www.skelvane.com/";

struct LinkLaunch {
  std::string link_file;  // program folder + "lk.dat"
  std::string program;    // program folder + "wlaunch.exe"
  std::string argument;   // "GM4," + link file + "," + section
};

// A program folder used as a plain prefix; an empty one means the current
// folder, so the bare names are made explicit ("./lk.dat").
[[nodiscard]] std::string InProgramFolder(std::string_view program_folder,
                                          std::string_view file_name);

[[nodiscard]] LinkLaunch MakeLinkLaunch(std::string_view program_folder,
                                        std::string_view section);

}  // namespace skelvane
