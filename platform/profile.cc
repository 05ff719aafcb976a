#include "platform/profile.h"

#include <cstdlib>

#include "page/bytes.h"
#include "platform/files.h"

namespace skelvane {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string ProfileString(std::string_view text, std::string_view section, std::string_view key,
                          std::string_view fallback) {
  bool in_section = false;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    text.remove_prefix(eol == npos ? text.size() : eol + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      in_section = close != npos && SameNoCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    if (!in_section) continue;
    size_t eq = line.find('=');
    if (eq == npos || !SameNoCase(Trim(line.substr(0, eq)), key)) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::string(fallback);
}

std::string ProfileFolder() {
  if (const char* dir = std::getenv("SKELVANE_PROFILE_DIR"); dir && *dir) return dir;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    return std::string(xdg) + "/skelvane";
  }
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.config/skelvane";
}

std::string ReadProfileString(std::string_view file_name, std::string_view section,
                              std::string_view key, std::string_view fallback) {
  std::string text;
  std::string error;
  if (!ReadWholeFile(ProfileFolder() + "/" + std::string(file_name), &text, &error)) {
    return std::string(fallback);
  }
  return ProfileString(text, section, key, fallback);
}

}  // namespace skelvane
