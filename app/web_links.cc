/*
 * Builds the launch of a web link: the link file and launcher paths in the program folder, and the
 * argument naming file and section.
 */
#include "app/web_links.h"

#include "job/program_folder.h"

namespace skelvane {

LinkLaunch MakeLinkLaunch(std::string_view program_folder, std::string_view section) {
  LinkLaunch launch;
  launch.link_file = ProgramFolderFile(program_folder, kLinkFileName);
  launch.program = ProgramFolderFile(program_folder, kLinkLauncherName);
  launch.argument = "GM4," + launch.link_file + "," + std::string(section);
  return launch;
}

}  // namespace skelvane
