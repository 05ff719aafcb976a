/*
 * Joins the program folder and a file name, using "./" for an empty folder.
 */
#include "job/program_folder.h"

namespace skelvane {

std::string ProgramFolderFile(std::string_view program_folder, std::string_view file_name) {
  std::string path(program_folder.empty() ? std::string_view("./") : program_folder);
  path += file_name;
  return path;
}

}  // namespace skelvane
