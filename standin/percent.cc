/*
 * Percent-coding on raw bytes. PercentEncode escapes every byte outside the unreserved set. The
 * two decoders share EscapedByte: PercentDecode refuses a stray "%", while FormDecode keeps it and
 * also reads "+" as a blank.
 */
#include "standin/percent.h"

namespace skelvane {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the "%XX" at `i`, or -1 when no two hex digits follow.
int EscapedByte(std::string_view text, size_t i) {
  // Both digit positions must lie inside the text: "%4" has size 2, so i + 2 = 2 is out of range
  // and gives -1.
  if (i + 2 >= text.size()) return -1;
  const int high = HexValue(text[i + 1]);
  const int low = HexValue(text[i + 2]);
  // For "%E9": 14 * 16 + 9 = 233.
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    if (IsUnreserved(c)) {
      out += c;
    } else {
      // Unsigned, so a byte such as 0xE9 splits into indexes 14 and 9, giving "%E9".
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int byte = EscapedByte(text, i);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
    // Skips both digits, so the decoded byte is never read again: "%2541" gives "%" and then
    // copies "41".
    i += 2;
  }
  return out;
}

std::string FormDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int byte = text[i] == '%' ? EscapedByte(text, i) : -1;
    if (byte >= 0) {
      out += static_cast<char>(byte);
      i += 2;
    } else {
      // When no escape applies, even a "%" is copied as it stands.
      out += text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace skelvane
