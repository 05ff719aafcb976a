#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_reader.h"

namespace skelvane {
namespace {

using namespace std::string_literals;

TEST(JsonString, Escapes) {
  struct Case {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"", "\"\""},
      {"<form name=\"a\">", "\"<form name=\\\"a\\\">\""},
      {"a\\b/c", "\"a\\\\b/c\""},
      {"\r\n\t\b\f", "\"\\r\\n\\t\\b\\f\""},
      {"\0\x01\x1F\x7F"s, "\"\\u0000\\u0001\\u001f\x7F\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E\""},
      {"caf\xE9", "\"caf\\udce9\""},
      {"\xC0\x80", "\"\\udcc0\\udc80\""},                      // overlong NUL
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},            // a surrogate
      {"\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},  // above U+10FFFF
      {"\xE2\x82", "\"\\udce2\\udc82\""},                       // cut short
      {"\xE2\x82x", "\"\\udce2\\udc82x\""},
      {"\x80\xC3\xA9", "\"\\udc80\xC3\xA9\""},                  // a stray continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonString(c.bytes), c.json);
  }
}

// Whether `b` is UTF-8, decided by code points: the way the reader of
// json_reader.h decides, independent of the table in json_text.cc.
bool IsUtf8(const std::string& b) {
  for (size_t i = 0; i < b.size();) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    // Lead byte to length: below 0x80 one byte, 0xC0 to 0xDF two, 0xE0 to 0xEF three, 0xF0 to 0xF7
    // four; a continuation byte or 0xF8 and up as lead gives 0.
    const size_t n = c < 0x80 ? 1 : c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > b.size()) return false;
    // 0x7F >> n keeps only the payload bits of the lead: for 0xE2, n is 3, the mask is 0x0F and cp
    // starts at 2.
    unsigned cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const unsigned char t = static_cast<unsigned char>(b[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The least table rejects overlong forms: C0 80 decodes to 0, below 0x80 for n = 2. Surrogates
    // and values past 0x10FFFF fail as well.
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Every lead byte against the edges of the continuation ranges: the text
// is JSON whose string gives the bytes back, and UTF-8 is never escaped.
TEST(JsonString, BytesComeBackAndUtf8StaysAsItIs) {
  // The second bytes sit on both sides of each continuation edge (7F/80, 8F/90, 9F/A0, BF/C0),
  // where the ranges after E0, ED, F0 and F4 begin or end; later bytes try a non-continuation,
  // both ends of 80 to BF and the byte past them.
  const unsigned char seconds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  const unsigned char rests[] = {0x41, 0x80, 0xBF, 0xC0};
  size_t valid = 0;
  // 256 leads times 11 seconds times 4 times 4 gives 45056 strings, each tried at every length
  // from 1 to 4.
  for (int lead = 0; lead < 256; ++lead) {
    for (unsigned char second : seconds) {
      for (unsigned char third : rests) {
        for (unsigned char fourth : rests) {
          const std::string bytes = {static_cast<char>(lead), static_cast<char>(second),
                                     static_cast<char>(third), static_cast<char>(fourth)};
          for (size_t length = 1; length <= bytes.size(); ++length) {
            const std::string b = bytes.substr(0, length);
            const std::string json = JsonString(b);
            const std::optional<JsonValue> read = JsonReader::Read(json);
            ASSERT_TRUE(read.has_value()) << json;
            ASSERT_EQ(read->text, b) << json;
            if (IsUtf8(b)) {
              ++valid;
              ASSERT_EQ(json.find("\\udc"), std::string::npos) << json;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(valid, 1000u);  // the table reached the valid sequences too
}

TEST(JsonString, SequenceLengths) {
  struct Case {
    std::string bytes;
    size_t length;
  } cases[] = {
      {"", 0},           {"a", 1},          {"\xC2\x80", 2},     {"\xC1\xBF", 0},
      {"\xDF\xBF", 2},   {"\xE0\xA0\x80", 3}, {"\xE0\x9F\xBF", 0}, {"\xED\x9F\xBF", 3},
      {"\xED\xA0\x80", 0}, {"\xEF\xBF\xBF", 3}, {"\xF0\x90\x80\x80", 4}, {"\xF0\x8F\xBF\xBF", 0},
      {"\xF4\x8F\xBF\xBF", 4}, {"\xF4\x90\x80\x80", 0}, {"\xF5\x80\x80\x80", 0}, {"\xC3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(JsonString(c.bytes));
    // The result is the length of the one sequence at the front, or 0 when it is invalid or cut
    // short, as for a lone lead byte.
    EXPECT_EQ(Utf8SequenceLength(c.bytes), c.length);
  }
}

}  // namespace
}  // namespace skelvane
