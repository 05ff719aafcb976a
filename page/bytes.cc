#include "page/bytes.h"

#include <climits>
#include <cstring>

namespace skelvane {

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view lower_prefix) {
  if (pos > text.size() || text.size() - pos < lower_prefix.size()) return false;
  for (size_t i = 0; i < lower_prefix.size(); ++i) {
    if (AsciiLower(text[pos + i]) != lower_prefix[i]) return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view lower_b) {
  return a.size() == lower_b.size() && StartsWithNoCase(a, 0, lower_b);
}

size_t FindNoCase(std::string_view text, std::string_view lower_needle, size_t from) {
  if (lower_needle.empty()) return from <= text.size() ? from : npos;
  const char first_lower = lower_needle[0];
  const char first_upper =
      (first_lower >= 'a' && first_lower <= 'z') ? static_cast<char>(first_lower - 'a' + 'A')
                                                 : first_lower;
  while (from < text.size()) {
    // Jump with memchr to the nearer of the two spellings of the first byte.
    const char* base = text.data() + from;
    size_t left = text.size() - from;
    const void* a = std::memchr(base, first_lower, left);
    const void* b = first_upper == first_lower ? nullptr : std::memchr(base, first_upper, left);
    const char* hit = static_cast<const char*>(a);
    if (b != nullptr && (hit == nullptr || static_cast<const char*>(b) < hit)) {
      hit = static_cast<const char*>(b);
    }
    if (hit == nullptr) return npos;
    size_t pos = static_cast<size_t>(hit - text.data());
    if (StartsWithNoCase(text, pos, lower_needle)) return pos;
    from = pos + 1;
  }
  return npos;
}

size_t FindBytes(std::string_view text, std::string_view needle, size_t from) {
  if (from > text.size()) return npos;
  if (needle.empty()) return from;
  const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
  return hit == nullptr ? npos : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

bool ReadLeadingInt(std::string_view text, int* value) {
  size_t i = 0;
  while (i < text.size() && (IsHtmlSpace(text[i]) || text[i] == '\v')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long magnitude = 0;
  bool any = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    any = true;
    if (magnitude <= static_cast<long long>(INT_MAX) + 1) {
      magnitude = magnitude * 10 + (text[i] - '0');
    }
  }
  if (!any) {
    *value = 0;
    return false;
  }
  long long signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT_MAX) signed_value = INT_MAX;
  if (signed_value < INT_MIN) signed_value = INT_MIN;
  *value = static_cast<int>(signed_value);
  return true;
}

int ReadLeadingInt(std::string_view text) {
  int value = 0;
  (void)ReadLeadingInt(text, &value);
  return value;
}

}  // namespace skelvane
