#include "job/settings.h"

#include "platform/profile.h"

namespace skelvane {

std::string ReadProgramFolder() {
  return ReadProfileString(kSettingsFile, kSettingsSection, kProgramFolderKey, "");
}

std::string TemplatePath(std::string_view program_folder) {
  std::string path(program_folder);
  path += kTemplateFileName;
  return path;
}

}  // namespace skelvane
