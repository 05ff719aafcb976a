#include "app/web_links.h"

namespace skelvane {

std::string InProgramFolder(std::string_view program_folder, std::string_view file_name) {
  return (program_folder.empty() ? std::string("./") : std::string(program_folder)) +
         std::string(file_name);
}

LinkLaunch MakeLinkLaunch(std::string_view program_folder, std::string_view section) {
  LinkLaunch launch;
  launch.link_file = InProgramFolder(program_folder, "lk.dat");
  launch.program = InProgramFolder(program_folder, "wlaunch.exe");
  launch.argument = "GM4," + launch.link_file + "," + std::string(section);
  return launch;
}

}  // namespace skelvane
