#include "platform/profile.h"

#include <cstdlib>
#include <filesystem>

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

std::string SetProfileString(std::string_view text, std::string_view section,
                             std::string_view key, std::string_view value) {
  const std::string_view eol = text.find("\r\n") != npos ? "\r\n" : "\n";
  const std::string entry = std::string(key) + "=" + std::string(value);
  std::string out;
  bool in_section = false;
  bool done = false;
  size_t section_end = npos;  // where a missing key of the section goes
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    size_t next = nl == npos ? text.size() : nl + 1;
    std::string_view raw = text.substr(pos, next - pos);
    std::string_view line = Trim(raw.substr(0, raw.find('\n')));
    if (!done && !line.empty() && line.front() == '[' && in_section) break;  // key not there
    pos = next;
    if (!done && !line.empty() && line.front() == '[') {
      size_t close = line.find(']');
      in_section = close != npos && SameNoCase(Trim(line.substr(1, close - 1)), section);
      out += raw;
      if (in_section) section_end = out.size();
      continue;
    }
    if (!done && in_section && !line.empty() && line.front() != ';') {
      size_t eq = line.find('=');
      if (eq != npos && SameNoCase(Trim(line.substr(0, eq)), key)) {
        out += entry;
        out += raw.ends_with("\r\n") ? "\r\n" : raw.ends_with("\n") ? std::string(eol) : "";
        done = true;
        continue;
      }
    }
    out += raw;
    if (in_section && !line.empty()) section_end = out.size();
  }
  if (done) return out;
  std::string rest(text.substr(pos));
  if (section_end != npos) {
    std::string insert = entry + std::string(eol);
    if (section_end > 0 && out[section_end - 1] != '\n') insert = std::string(eol) + insert;
    out.insert(section_end, insert);
    return out + rest;
  }
  if (!out.empty() && out.back() != '\n') out += eol;
  out += "[" + std::string(section) + "]" + std::string(eol) + entry + std::string(eol);
  return out;
}

std::string ProfilePath(std::string_view file) {
  if (file.find('/') != npos) return std::string(file);
  return ProfileFolder() + "/" + std::string(file);
}

std::string ReadProfileString(std::string_view file, std::string_view section,
                              std::string_view key, std::string_view fallback) {
  std::string text;
  std::string error;
  if (!ReadWholeFile(ProfilePath(file), &text, &error)) return std::string(fallback);
  return ProfileString(text, section, key, fallback);
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value, std::string* error) {
  const std::string path = ProfilePath(file);
  std::string text;
  std::string ignored;
  (void)ReadWholeFile(path, &text, &ignored);  // a missing file starts empty
  if (size_t slash = path.rfind('/'); slash != npos && slash > 0) {
    std::error_code ec;
    std::filesystem::create_directories(path.substr(0, slash), ec);
  }
  return WriteFileAtomically(path, SetProfileString(text, section, key, value), error);
}

}  // namespace skelvane
