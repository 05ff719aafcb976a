#include "platform/profile.h"

#include <cstdlib>
#include <filesystem>

#include "page/bytes.h"
#include "platform/files.h"
#include "platform/profile_lock.h"

namespace skelvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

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
  text = WithoutByteOrderMark(text);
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

namespace {

// What ends the last line of `before` when something follows it: nothing
// after a line end, only the LF after the CR of a cut-off CRLF.
std::string_view LineEndAfter(std::string_view before, std::string_view eol) {
  if (before.empty() || before.ends_with('\n')) return {};
  return before.ends_with('\r') && eol == "\r\n" ? "\n" : eol;
}

// SetProfileString on a text without a byte-order mark.
std::string SetInText(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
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
    const std::string_view before = std::string_view(out).substr(0, section_end);
    out.insert(section_end, std::string(LineEndAfter(before, eol)) + entry + std::string(eol));
    return out + rest;
  }
  out += LineEndAfter(out, eol);
  out += "[" + std::string(section) + "]" + std::string(eol) + entry + std::string(eol);
  return out;
}

}  // namespace

std::string SetProfileString(std::string_view text, std::string_view section,
                             std::string_view key, std::string_view value) {
  const std::string_view body = WithoutByteOrderMark(text);
  return std::string(text.substr(0, text.size() - body.size())) +
         SetInText(body, section, key, value.substr(0, value.find_first_of("\r\n")));
}

std::string ProfilePath(std::string_view file) {
  if (file.find('/') != npos) return std::string(file);
  return ProfileFolder() + "/" + std::string(file);
}

std::string ReadProfileString(std::string_view file, std::string_view section,
                              std::string_view key, std::string_view fallback) {
  std::string text;
  FileError error;
  if (!ReadWholeFile(ProfilePath(file), &text, &error)) return std::string(fallback);
  return ProfileString(text, section, key, fallback);
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value, FileError* error) {
  const std::string path = ProfilePath(file);
  if (size_t slash = path.rfind('/'); slash != npos && slash > 0) {
    std::error_code ec;
    std::filesystem::create_directories(path.substr(0, slash), ec);
  }
  ProfileLock lock;
  std::string text;
  if (!lock.Acquire(path, &text, error) ||
      !WriteFileAtomically(path, SetProfileString(text, section, key, value), error)) {
    return false;
  }
  lock.Updated();
  return true;
}

}  // namespace skelvane
