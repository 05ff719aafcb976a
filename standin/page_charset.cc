/*
 * Works out which character set a served page is in and decodes bytes to UTF-16. PageCharset
 * tries, in order: a UTF-8 byte order mark, a meta tag that Prescan finds in the first 1024 bytes,
 * and whether the whole page is valid UTF-8. If none of these settles it, the answer is
 * windows-1252. The name returned is a kCharsets name, which DecodeText looks up again to choose a
 * decoder: UTF-8 and windows-1252 are decoded here, the other sets through iconv. Prescan's
 * position and broken flag are members its helper methods share, so each helper continues where
 * the previous one stopped.
 */
#include "standin/page_charset.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "page/bytes.h"

namespace skelvane {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct Charset {
  // The name PageCharset returns and DecodeText matches, case as written.
  std::string_view name;
  const char* iconv_name;     // nullptr: decoded here
  // Entries are searched in table order, and the first whose list holds the label wins.
  std::string_view labels;    // blank-separated, lower case
};

constexpr std::string_view kUtf8 = "UTF-8";
constexpr std::string_view kWindows1252 = "windows-1252";

// The Encoding Standard's sets and labels, as far as pages with forms use
// them. UTF-16 and x-user-defined stand for what a meta tag makes of them.
constexpr Charset kCharsets[] = {
    {kUtf8, nullptr,
     "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8 "
     "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff unicodefffe utf-16 utf-16be utf-16le"},
    {kWindows1252, nullptr,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 "
     "iso88591 iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 "
     "x-user-defined"},
    {"IBM866", "IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "ISO-8859-2",
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "ISO-8859-3",
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "ISO-8859-4",
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "ISO-8859-5",
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 "
     "iso_8859-5:1988"},
    {"ISO-8859-6", "ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", "ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", "ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "ISO-8859-8", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "MACINTOSH", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "CP874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "CP1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "CP1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1253", "CP1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", "CP1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", "CP1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "CP1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "CP1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "CP1258", "cp1258 windows-1258 x-cp1258"},
    {"GBK", "GB18030",
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "GB18030", "gb18030"},
    {"Big5", "BIG5-HKSCS", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "CP932",
     "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", "CP949",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
};

bool IsPrescanSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

const Charset* CharsetOfLabel(std::string_view label) {
  while (!label.empty() && IsPrescanSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsPrescanSpace(label.back())) label.remove_suffix(1);
  // A label made only of blanks names nothing.
  if (label.empty()) return nullptr;
  std::string lower(label);
  for (char& c : lower) c = AsciiLower(c);
  for (const Charset& charset : kCharsets) {
    std::string_view labels = charset.labels;
    while (!labels.empty()) {
      const size_t blank = labels.find(' ');
      // Whole labels are compared, so "utf" does not match "utf-8"; "  Latin1 " is trimmed and
      // lowered to "latin1" and gives windows-1252.
      if (labels.substr(0, blank) == lower) return &charset;
      labels.remove_prefix(blank == npos ? labels.size() : blank + 1);
    }
  }
  return nullptr;
}

// An exact, case-sensitive match on the canonical name, so DecodeText expects names as PageCharset
// returns them.
const Charset* CharsetNamed(std::string_view name) {
  for (const Charset& charset : kCharsets) {
    if (charset.name == name) return &charset;
  }
  return nullptr;
}

// The prescan's walk over the first bytes of a page.
class Prescan {
 public:
  // The prescan reads at most the first 1024 bytes; a meta tag beyond them is not seen.
  explicit Prescan(std::string_view page) : s_(page.substr(0, 1024)) {}

  std::optional<std::string_view> Run() {
    while (at_ < s_.size()) {
      if (s_.compare(at_, 4, "<!--") == 0) {
        // Searching from the "--" of "<!--" lets "<!-->" close at once; an unclosed comment ends
        // the prescan with no answer.
        const size_t close = s_.find("-->", at_ + 2);
        if (close == npos) return std::nullopt;
        at_ = close + 3;
      } else if (StartsWithNoCase(s_, at_, "<meta") && at_ + 5 < s_.size() &&
                 (IsPrescanSpace(s_[at_ + 5]) || s_[at_ + 5] == '/')) {
        // The earlier test requires a space or "/" after "<meta", which keeps "<metadata>" out.
        at_ += 5;
        if (auto name = Meta()) return name;
        if (broken_) return std::nullopt;
        // Meta stops on the tag's ">", and this steps over it; later tags are still examined.
        ++at_;
      } else if (s_[at_] == '<' && at_ + 1 < s_.size() &&
                 (IsAsciiLetter(s_[at_ + 1]) ||
                  (s_[at_ + 1] == '/' && at_ + 2 < s_.size() && IsAsciiLetter(s_[at_ + 2])))) {
        while (at_ < s_.size() && !IsPrescanSpace(s_[at_]) && s_[at_] != '>') ++at_;
        // For other tags, the name is skipped and the attributes are read and dropped, so a ">"
        // inside a quoted value does not end the tag early.
        std::string name, value;
        while (Attribute(&name, &value)) {
        }
        if (broken_) return std::nullopt;
        ++at_;
      } else if (s_.compare(at_, 2, "<!") == 0 || s_.compare(at_, 2, "</") == 0 ||
                 s_.compare(at_, 2, "<?") == 0) {
        // "<!", "<?" and "</" not followed by a letter run to the next ">"; an end tag such as
        // "</p>" took the branch above.
        const size_t close = s_.find('>', at_ + 2);
        if (close == npos) return std::nullopt;
        at_ = close + 1;
      } else {
        ++at_;
      }
    }
    return std::nullopt;
  }

 private:
  // A meta tag's attributes; the set it names, if any.
  std::optional<std::string_view> Meta() {
    // Only the first occurrence of an attribute name counts; later ones are skipped.
    std::vector<std::string> seen;
    bool got_pragma = false;
    std::optional<bool> need_pragma;
    std::optional<std::string> label;
    std::string name, value;
    while (Attribute(&name, &value)) {
      bool again = false;
      for (const std::string& s : seen) again = again || s == name;
      if (again) continue;
      seen.push_back(name);
      if (name == "http-equiv") {
        // Values arrive lower-cased, so "Content-Type" in the page matches.
        if (value == "content-type") got_pragma = true;
      } else if (name == "content") {
        // content supplies a label only while none is set, and it also needs http-equiv. charset
        // sets the label unconditionally and clears that need, overriding a content label read
        // earlier.
        if (!label) {
          if (auto found = CharsetInContent(value)) {
            label = std::move(found);
            need_pragma = true;
          }
        }
      } else if (name == "charset") {
        label = value;
        need_pragma = false;
      }
    }
    if (!need_pragma || (*need_pragma && !got_pragma) || !label) return std::nullopt;
    const Charset* charset = CharsetOfLabel(*label);
    if (!charset) return std::nullopt;
    return charset->name;
  }

  // The prescan's "get an attribute": name and value lower-cased; false
  // at the tag's ">" or when the bytes run out (then broken_).
  bool Attribute(std::string* name, std::string* value) {
    name->clear();
    value->clear();
    while (at_ < s_.size() && (IsPrescanSpace(s_[at_]) || s_[at_] == '/')) ++at_;
    if (at_ >= s_.size()) return Broken();
    // Returns false at ">" without setting broken_, and leaves at_ on the ">" for the caller to
    // step over.
    if (s_[at_] == '>') return false;
    for (;; ++at_) {
      if (at_ >= s_.size()) return Broken();
      const char c = s_[at_];
      // An "=" as the name's first byte is kept in the name, so "=x" is read as a name.
      if (c == '=' && !name->empty()) {
        ++at_;
        return Value(value);
      }
      if (IsPrescanSpace(c)) break;
      // A name ended by "/" or ">" has no value; at_ stays on that byte, so the next call sees it.
      if (c == '/' || c == '>') return true;
      *name += AsciiLower(c);
    }
    while (at_ < s_.size() && IsPrescanSpace(s_[at_])) ++at_;
    if (at_ >= s_.size()) return Broken();
    // Spaces may come between the name and "="; anything else begins the next attribute and leaves
    // this one without a value.
    if (s_[at_] != '=') return true;
    ++at_;
    return Value(value);
  }

  bool Value(std::string* value) {
    while (at_ < s_.size() && IsPrescanSpace(s_[at_])) ++at_;
    if (at_ >= s_.size()) return Broken();
    const char first = s_[at_];
    // A quoted value runs to the same quote, spaces included, and is lower-cased; the other kind
    // of quote is ordinary text inside it.
    if (first == '"' || first == '\'') {
      for (++at_;; ++at_) {
        if (at_ >= s_.size()) return Broken();
        if (s_[at_] == first) {
          ++at_;
          return true;
        }
        *value += AsciiLower(s_[at_]);
      }
    }
    // A ">" right after "=" gives an empty value and stays for the next call.
    if (first == '>') return true;
    for (;; ++at_) {
      if (at_ >= s_.size()) return Broken();
      // An unquoted value ends at a space or ">", not at a quote.
      if (IsPrescanSpace(s_[at_]) || s_[at_] == '>') return true;
      *value += AsciiLower(s_[at_]);
    }
  }

  // Marks that the 1024-byte window ended inside a tag; Run then stops without an answer.
  bool Broken() {
    broken_ = true;
    return false;
  }

  // The Encoding Standard's "extract a character encoding from a meta
  // element", on a lower-cased content value.
  static std::optional<std::string> CharsetInContent(std::string_view s) {
    size_t at = 0;
    for (;;) {
      // Each "charset" not followed by "=" (blanks allowed) is passed over and the search goes on:
      // "charsetx; charset=koi8-r" finds "koi8-r".
      const size_t found = s.find("charset", at);
      if (found == npos) return std::nullopt;
      at = found + 7;
      while (at < s.size() && IsPrescanSpace(s[at])) ++at;
      if (at >= s.size() || s[at] != '=') continue;
      ++at;
      while (at < s.size() && IsPrescanSpace(s[at])) ++at;
      // A trailing "charset=" names nothing.
      if (at >= s.size()) return std::nullopt;
      if (s[at] == '"' || s[at] == '\'') {
        // An unclosed quote names nothing.
        const size_t close = s.find(s[at], at + 1);
        if (close == npos) return std::nullopt;
        return std::string(s.substr(at + 1, close - at - 1));
      }
      size_t end = at;
      while (end < s.size() && !IsPrescanSpace(s[end]) && s[end] != ';') ++end;
      return std::string(s.substr(at, end - at));
    }
  }

  std::string_view s_;
  size_t at_ = 0;
  bool broken_ = false;
};

void Append(std::u16string* out, char32_t c) {
  // A code point above U+FFFF becomes a surrogate pair. For U+1F600, subtracting 0x10000 leaves
  // 0xF600, giving high unit 0xD800+0x3D=0xD83D and low unit 0xDC00+0x200=0xDE00.
  if (c < 0x10000) {
    out->push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The Encoding Standard's UTF-8 decoder: each maximal invalid subpart is
// one U+FFFD. Returns whether all of it was valid.
bool DecodeUtf8(std::string_view bytes, std::u16string* out) {
  bool valid = true;
  char32_t code = 0;
  // `needed` is how many continuation bytes the current lead byte calls for; `seen` is how many
  // have arrived.
  int needed = 0, seen = 0;
  // The range the next continuation byte must fall in; some lead bytes narrow it, and it resets to
  // 0x80..0xBF after each accepted byte.
  unsigned char lower = 0x80, upper = 0xBF;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (b <= 0x7F) {
        if (out) out->push_back(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
        code = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        // After 0xE0 the next byte must be 0xA0..0xBF, which refuses overlong forms; after 0xED it
        // must be 0x80..0x9F, which refuses surrogates.
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
        code = b & 0xF;
      } else if (b >= 0xF0 && b <= 0xF4) {
        // After 0xF0 the next byte must be 0x90..0xBF (overlong); after 0xF4 it must be 0x80..0x8F
        // (above U+10FFFF).
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
        code = b & 0x7;
      } else {
        // 0xC0, 0xC1, 0xF5 and above, and a stray continuation byte each become one U+FFFD.
        valid = false;
        if (out) out->push_back(kReplacement);
      }
      continue;
    }
    if (b < lower || b > upper) {
      code = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      valid = false;
      if (out) out->push_back(kReplacement);
      // The loop's ++i brings i back to this byte, which is then read as a lead byte: "\xE2\x82A"
      // gives U+FFFD then "A", with the "A" kept.
      --i;  // the byte starts afresh
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    code = (code << 6) | (b & 0x3F);
    if (++seen == needed) {
      if (out) Append(out, code);
      code = 0;
      needed = seen = 0;
    }
  }
  // A sequence cut off by the end of the input becomes a single U+FFFD.
  if (needed != 0) {
    valid = false;
    if (out) out->push_back(kReplacement);
  }
  return valid;
}

// windows-1252's 0x80 to 0x9F; the rest is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes below 0x80 and from 0xA0 up map to the same code point; 0x80 to 0x9F are looked up at
    // b - 0x80.
    out.push_back(b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t{b});
  }
  return out;
}

// Through the C library's converters; a byte they cannot take is U+FFFD.
std::u16string DecodeWithIconv(std::string_view bytes, const char* from) {
  iconv_t cd = iconv_open("UTF-16LE", from);
  // When iconv has no converter for the set, the bytes are decoded as windows-1252 instead.
  if (cd == reinterpret_cast<iconv_t>(-1)) return DecodeWindows1252(bytes);
  std::u16string out;
  // iconv takes a non-const char**, hence the copy.
  std::string input(bytes);
  char* in = input.data();
  size_t in_left = input.size();
  char buffer[4096];
  auto take = [&](size_t produced) {
    // Each byte pair of UTF-16LE output is one code unit, low byte first.
    for (size_t i = 0; i + 1 < produced; i += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) |
                                          static_cast<unsigned char>(buffer[i + 1]) << 8));
    }
  };
  while (in_left > 0) {
    char* dest = buffer;
    size_t dest_left = sizeof buffer;
    const size_t done = iconv(cd, &in, &in_left, &dest, &dest_left);
    // Output is taken before the result is examined, because a call that fails may still have
    // written some.
    take(sizeof buffer - dest_left);
    if (done != static_cast<size_t>(-1)) break;
    // E2BIG only means the buffer filled; it has just been emptied into `out`, so conversion goes
    // on.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (cut short): one byte is lost to U+FFFD.
    out.push_back(kReplacement);
    ++in;
    --in_left;
    // Resets the converter's shift state so conversion restarts cleanly at the following byte.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* dest = buffer;
  size_t dest_left = sizeof buffer;
  // A last call with no input lets stateful sets such as ISO-2022-JP write their closing output.
  iconv(cd, nullptr, nullptr, &dest, &dest_left);
  take(sizeof buffer - dest_left);
  iconv_close(cd);
  return out;
}

}  // namespace

std::string PageCharset(std::string_view page) {
  // A UTF-8 byte order mark takes precedence over any meta tag.
  if (page.substr(0, 3) == "\xEF\xBB\xBF") return std::string(kUtf8);
  if (std::optional<std::string_view> named = Prescan(page).Run()) return std::string(*named);
  // With no mark and no usable meta tag, a page with no invalid UTF-8 sequence is UTF-8, and a
  // single bad byte makes it windows-1252.
  return std::string(DecodeUtf8(page, nullptr) ? kUtf8 : kWindows1252);
}

std::u16string DecodeText(std::string_view bytes, std::string_view charset) {
  const Charset* known = CharsetNamed(charset);
  // A name not in kCharsets is decoded as windows-1252, so decoding always yields text.
  if (known == nullptr || known->name == kWindows1252) return DecodeWindows1252(bytes);
  if (known->name == kUtf8) {
    std::u16string out;
    // Invalid sequences come out as U+FFFD; the validity result is not needed here.
    DecodeUtf8(bytes, &out);
    return out;
  }
  return DecodeWithIconv(bytes, known->iconv_name);
}

}  // namespace skelvane
