// A profile update changes one key and keeps every other line. Input: the
// section, the key and the value, each ended by a 0x01 byte, then the
// profile text. Section and key are made into names the program could use
// (see platform/profile.h): the bytes a name may not hold are dropped.
// Checked, after SetProfileString:
//  - every section and key of the old text besides the one set reads back
//    the same;
//  - the set key reads back as the value up to its first line break (as
//    the reader trims and unquotes it);
//  - the old lines, the set key's lines aside, stand in the new text in
//    their order, comments and sections among them, and at most three
//    lines are new;
//  - a leading byte-order mark stays.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "page/bytes.h"
#include "platform/profile.h"

namespace {

constexpr std::string_view kMark = "\xEF\xBB\xBF";
constexpr std::string_view kFallback = "\x02 not there";

void Check(bool ok) {
  if (!ok) std::abort();
}

// The reader's trimming: blanks and tabs in front, blanks, tabs and CR behind.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  s.remove_prefix(first);
  return s.substr(0, s.find_last_not_of(" \t\r") + 1);
}

std::string Lower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) c = skelvane::AsciiLower(c);
  return lower;
}

bool SameNoCase(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

std::string Name(std::string_view raw, char banned, std::string_view fallback) {
  std::string name;
  for (char c : raw) {
    if (c != '\r' && c != '\n' && c != banned) name += c;
  }
  name = std::string(Trim(name));
  if (!name.empty() && (name.front() == ';' || name.front() == '[')) name = "k" + name;
  return name.empty() ? std::string(fallback) : name;
}

// Lines without their "\n" and one "\r" before it; a last line without an
// end counts when it holds anything.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

bool IsKeyLine(std::string_view line, std::string_view key) {
  const std::string_view t = Trim(line);
  const size_t eq = t.find('=');
  return !t.empty() && t.front() != ';' && t.front() != '[' && eq != std::string_view::npos &&
         SameNoCase(Trim(t.substr(0, eq)), key);
}

// Every (section, key) the text names inside a section.
std::vector<std::pair<std::string_view, std::string_view>> Keys(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> keys;
  std::optional<std::string_view> section;
  for (std::string_view line : Lines(text)) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      const size_t close = t.find(']');
      section = close == std::string_view::npos ? std::nullopt
                                                 : std::optional(Trim(t.substr(1, close - 1)));
      continue;
    }
    const size_t eq = t.find('=');
    if (section && eq != std::string_view::npos) keys.emplace_back(*section, Trim(t.substr(0, eq)));
  }
  return keys;
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view fields[3];
  for (std::string_view& field : fields) {
    const size_t end = input.find('\x01');
    if (end == std::string_view::npos) return -1;
    field = input.substr(0, end);
    input.remove_prefix(end + 1);
  }
  const std::string section = Name(fields[0], ']', "Settings");
  const std::string key = Name(fields[1], '=', "sk_id");
  const std::string_view value = fields[2];
  const std::string_view old_text = input;

  const std::string new_text = skelvane::SetProfileString(old_text, section, key, value);

  const std::string_view stored = Trim(value.substr(0, value.find_first_of("\r\n")));
  Check(skelvane::ProfileString(new_text, section, key, kFallback) == Unquoted(stored));

  for (const auto& [s, k] : Keys(old_text)) {
    if (SameNoCase(s, section) && SameNoCase(k, key)) continue;
    Check(skelvane::ProfileString(new_text, s, k, kFallback) ==
          skelvane::ProfileString(old_text, s, k, kFallback));
  }

  const bool marked = old_text.starts_with(kMark);
  Check(std::string_view(new_text).starts_with(kMark) == marked);
  const std::vector<std::string_view> old_lines =
      Lines(marked ? old_text.substr(kMark.size()) : old_text);
  const std::vector<std::string_view> new_lines =
      Lines(std::string_view(new_text).substr(marked ? kMark.size() : 0));
  size_t at = 0;
  for (std::string_view line : old_lines) {
    if (IsKeyLine(line, key)) continue;
    while (at < new_lines.size() && new_lines[at] != line) ++at;
    Check(at < new_lines.size());
    ++at;
  }
  Check(new_lines.size() <= old_lines.size() + 3);
  return 0;
}
