/*
 * Tests UnreadableEncodingMessage, which returns a message for a page it will not read and nothing
 * for one it will. Widen builds UTF-16 and UTF-32 forms of one small HTML page, with and without
 * byte-order marks. These sit beside binary files and pages of ordinary bytes. Each refused case
 * must name its encoding or call the page not a text page, and must advise saving as UTF-8 exactly
 * when a UTF encoding is named.
 */
#include "page/page_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace skelvane {
namespace {

using namespace std::string_literals;

// ASCII text as a wide encoding would store it, without a byte-order mark.
std::string Widen(std::string_view ascii, int unit, bool big_endian) {
  // Each ASCII byte is padded with unit - 1 NUL bytes, in front for big-endian and behind for
  // little-endian: "ab" with unit 2 gives "a\0b\0" little-endian and "\0a\0b" big-endian.
  std::string out;
  for (char c : ascii) {
    if (big_endian) out.append(unit - 1, '\0');
    out += c;
    if (!big_endian) out.append(unit - 1, '\0');
  }
  return out;
}

TEST(UnreadableEncodingMessage, NamesTheEncoding) {
  const std::string html = "<html><body><form action=x><input name=a></form></body></html>";
  struct Case {
    const char* name;
    std::string page;
    // Without a wide pattern the cases split at a quarter NUL bytes: "ab\0c" is exactly a quarter
    // and is refused, while one NUL in twelve bytes is read.
    const char* names;  // nullptr: the page is read
  } cases[] = {
      {"UTF-16 LE mark", "\xFF\xFE"s + Widen(html, 2, false), "saved as UTF-16 (little-endian)"},
      {"UTF-16 BE mark", "\xFE\xFF"s + Widen(html, 2, true), "saved as UTF-16 (big-endian)"},
      {"UTF-32 LE mark", "\xFF\xFE\0\0"s + Widen(html, 4, false), "saved as UTF-32 (little-endian)"},
      {"UTF-32 BE mark", "\0\0\xFE\xFF"s + Widen(html, 4, true), "saved as UTF-32 (big-endian)"},
      {"UTF-16 mark alone", "\xFF\xFE", "UTF-16 (little-endian)"},
      {"UTF-16 LE without mark", Widen(html, 2, false), "looks like UTF-16 (little-endian)"},
      {"UTF-16 BE without mark", Widen(html, 2, true), "looks like UTF-16 (big-endian)"},
      {"UTF-32 LE without mark", Widen(html, 4, false), "looks like UTF-32 (little-endian)"},
      {"UTF-32 BE without mark", Widen(html, 4, true), "looks like UTF-32 (big-endian)"},
      // A UTF-8 mark in front of wide text shifts its NUL bytes by three.
      {"UTF-8 mark, then UTF-16 LE", "\xEF\xBB\xBF"s + Widen(html, 2, false),
       "looks like UTF-16 (little-endian)"},
      {"UTF-8 mark, then UTF-16 BE", "\xEF\xBB\xBF"s + Widen(html, 2, true),
       "looks like UTF-16 (big-endian)"},
      {"UTF-8 mark, then UTF-32 LE", "\xEF\xBB\xBF"s + Widen(html, 4, false),
       "looks like UTF-32 (little-endian)"},
      {"UTF-8 mark, then UTF-32 BE", "\xEF\xBB\xBF"s + Widen(html, 4, true),
       "looks like UTF-32 (big-endian)"},
      {"UTF-8 mark, then a UTF-16 LE mark", "\xEF\xBB\xBF\xFF\xFE"s + Widen(html, 2, false),
       "saved as UTF-16 (little-endian)"},
      {"a quarter NUL, no pattern", "ab\0c"s, "not a text page"},
      {"a program", "\x7F" "ELF\2\1\1\0\0\0\0\0\0\0\0\0\3\0>\0\1\0\0\0\x60\x10\0\0"s +
                         std::string(200, '\0') + "GCC: (Debian 12.2.0-14) 12.2.0\0.text\0"s,
       "not a text page"},
      {"a PNG image", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0"s, "not a text page"},
      {"UTF-8 mark", "\xEF\xBB\xBF" + html, nullptr},
      {"Latin-1 bytes", "caf\xe9 \xff\xfe" + html, nullptr},
      {"less than a quarter NUL", "abc\0defg"s + std::string(4, 'x'), nullptr},
      {"empty", "", nullptr},
      // Only the first 4,096 bytes are looked at.
      {"NULs after the first 4096 bytes", std::string(4096, 'a') + std::string(8192, '\0'), nullptr},
      {"NULs within the first 4096 bytes", std::string(1024, '\0') + std::string(8192, 'a'),
       "not a text page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> message = UnreadableEncodingMessage(c.page);
    if (c.names == nullptr) {
      // The streamed *message is evaluated only when the check fails, that is, only when a message
      // exists.
      EXPECT_FALSE(message) << *message;
      continue;
    }
    // ASSERT ends this test on a missing message before it is dereferenced below.
    ASSERT_TRUE(message);
    EXPECT_NE(message->find(c.names), std::string::npos) << *message;
    // Saving as UTF-8 is advice for wide text only.
    const bool wide = std::string_view(c.names).find("UTF-") != std::string_view::npos;
    EXPECT_EQ(message->find("Please save the page as UTF-8") != std::string::npos, wide) << *message;
  }
}

}  // namespace
}  // namespace skelvane
