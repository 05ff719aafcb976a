/*
 * Escapes page text for messages by walking it one UTF-8 sequence at a time, with
 * Utf8SequenceLength telling valid sequences from stray bytes.
 */
#include "cli/message_text.h"

#include "cli/json_text.h"

namespace skelvane {
namespace {

// Three octal digits from bits 7-6, 5-3 and 2-0: 0x1B gives \033, 0xE9 (233 = 3*64 + 5*8 + 1)
// gives \351.
void AppendOctal(std::string* out, unsigned char c) {
  *out += '\\';
  *out += static_cast<char>('0' + (c >> 6));
  *out += static_cast<char>('0' + ((c >> 3) & 7));
  *out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string MessageText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const size_t n = Utf8SequenceLength(bytes.substr(i));
    // U+0080 to U+009F: C1 controls, which some terminals obey as ESC ones.
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
    if (n == 0 || c1) {
      AppendOctal(&out, c);
      ++i;
      // A C1 character has both its bytes escaped, U+009B (C2 9B) giving \302\233; n == 2
      // guarantees the second byte exists.
      if (c1) AppendOctal(&out, static_cast<unsigned char>(bytes[i++]));
    } else if (c < 0x20 || c == 0x7F) {
      AppendOctal(&out, c);
      ++i;
    } else if (c == '\\') {
      out += "\\\\";
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace skelvane
