// The character set a page is served and its values are read in.
#include <gtest/gtest.h>

#include <string>

#include "standin/page_charset.h"

namespace skelvane {
namespace {

using namespace std::string_literals;

// PageCharset follows the browser's prescan. A byte-order mark comes first, then the first meta
// within the first 1024 bytes that declares a known set, with its label mapped to a canonical
// name. Failing that, valid UTF-8 (ASCII included) gives UTF-8, and anything else gives
// windows-1252.
TEST(PageCharset, FoundAsTheBrowsersPrescanFindsIt) {
  struct Case {
    const char* what;
    std::string page;
    std::string charset;
  } cases[] = {
      {"meta charset", "<html><head><meta charset=\"ISO-8859-2\">", "ISO-8859-2"},
      {"a Latin-1 label is windows-1252", "<meta charset=iso-8859-1>caf\xC3\xA9", "windows-1252"},
      {"http-equiv with content",
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\">", "KOI8-R"},
      {"content without http-equiv is no declaration",
       "<meta content=\"text/html; charset=koi8-r\"><p>\xC3\xA9", "UTF-8"},
      {"quoted charset in content, blanks around the label",
       "<meta http-equiv=content-type content='text/html;charset=\" Shift_JIS \"'>", "Shift_JIS"},
      {"a slash after meta", "<meta/charset=windows-1251>", "windows-1251"},
      {"the first meta that names a known set",
       "<meta charset=bogus><meta charset=EUC-JP><meta charset=utf-8>", "EUC-JP"},
      {"first attribute of a name counts", "<meta charset=gbk charset=big5>", "GBK"},
      {"inside a comment it counts not", "<!-- <meta charset=big5> --><p>caf\xC3\xA9", "UTF-8"},
      {"a \"<!-->\" comment ends at once", "<!--><meta charset=big5>", "Big5"},
      {"inside another tag's value it counts not",
       "<p title=\"<meta charset=big5>\"><p>caf\xE9", "windows-1252"},
      {"a UTF-16 label is UTF-8", "<meta charset=utf-16le><p>\xE9", "UTF-8"},
      {"x-user-defined is windows-1252", "<meta charset=x-user-defined>", "windows-1252"},
      {"a byte-order mark wins", "\xEF\xBB\xBF<meta charset=windows-1252>", "UTF-8"},
      {"past the first 1024 bytes nothing counts",
       std::string(1024, ' ') + "<meta charset=big5>caf\xE9", "windows-1252"},
      {"no declaration, valid UTF-8", "<p>caf\xC3\xA9 \xF0\x9F\x98\x80", "UTF-8"},
      {"no declaration, ASCII", "<p>plain", "UTF-8"},
      {"no declaration, not UTF-8", "<p>caf\xE9", "windows-1252"},
      {"an overlong form is no UTF-8", "<p>\xC0\xAF", "windows-1252"},
  };
  // Where a declaration must be ignored, the text behind it decides the fallback: UTF-8 bytes give
  // UTF-8 and a lone E9 gives windows-1252, so the result shows which way the check went.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PageCharset(c.page), c.charset);
  }
}

// DecodeText turns bytes into UTF-16 as a browser does. Malformed UTF-8 becomes U+FFFD, one per
// byte of an overlong form but only one for a cut sequence, and a four-byte sequence becomes a
// surrogate pair. With an unknown set name, ASCII comes through as it is.
TEST(DecodeText, AsTheBrowserDecodes) {
  struct Case {
    std::string bytes;
    std::string charset;
    std::u16string text;
  } cases[] = {
      {"caf\xC3\xA9", "UTF-8", u"caf\u00E9"},
      {"\xF0\x9F\x98\x80", "UTF-8", u"\xD83D\xDE00"},
      {"a\xC3", "UTF-8", u"a\xFFFD"},
      {"\xE0\x80\x80", "UTF-8", u"\xFFFD\xFFFD\xFFFD"},  // each byte of an overlong form
      {"\xF0\x9F\x98" "x", "UTF-8", u"\xFFFDx"},         // a cut sequence is one
      {"\x80 \xE9 \x81", "windows-1252", u"\u20AC \u00E9 \u0081"},
      {"\xB1\xEC", "ISO-8859-2", u"\u0105\u011B"},
      {"\x93\xFA\x96\x7B", "Shift_JIS", u"\u65E5\u672C"},
      {"\xC1\xC2", "KOI8-R", u"\u0430\u0431"},
      {"a\x82", "Shift_JIS", u"a\xFFFD"},
      {"plain", "no such set", u"plain"},
      {""s, "UTF-8", u""},
  };
  // In windows-1252 a byte with no character of its own, such as 81, maps to the same code point
  // instead of U+FFFD.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset + ": " + c.bytes);
    EXPECT_EQ(DecodeText(c.bytes, c.charset), c.text);
  }
}

}  // namespace
}  // namespace skelvane
