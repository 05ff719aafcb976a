#include "platform/file_error.h"

#include <cstring>

namespace skelvane {

FileError SystemError(std::string message, int error_number) {
  return {std::move(message), std::strerror(error_number)};
}

std::string CommandLineText(const FileError& error) {
  return error.reason.empty() ? error.message : error.message + ": " + error.reason;
}

std::string DialogText(const FileError& error) {
  return error.reason.empty() ? error.message : error.message + "\n" + error.reason;
}

}  // namespace skelvane
