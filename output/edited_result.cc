#include "output/edited_result.h"

namespace skelvane {

std::string EditedResult(std::string_view built, std::string edited) {
  if (built.find("\r\n") == std::string_view::npos) return edited;
  std::string crlf;
  crlf.reserve(edited.size() + edited.size() / 16);
  for (char c : edited) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

}  // namespace skelvane
