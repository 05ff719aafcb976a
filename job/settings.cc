/*
 * Reads the program folder from the settings file, empty when unset.
 */
#include "job/settings.h"

#include "platform/profile.h"

namespace skelvane {

std::string ReadProgramFolder() {
  return ReadProfileString(kSettingsFile, kSettingsSection, kProgramFolderKey, "");
}

}  // namespace skelvane
