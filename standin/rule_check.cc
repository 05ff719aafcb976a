/*
 * Checks one value as the page's script would for one stored rule. RuleCheck::For reads the rule
 * exactly, turns its blank, minimum and maximum parts into numbers the way the generated script
 * assigns them, and decodes its punctuation part in the page's character set. Passes trims script
 * white space and then tests by the rule's type: length in characters, e-mail shape, count of
 * digits, or numeric value against least_ and most_. The helpers follow the script on text as
 * UTF-16: surrogate pairs, domains beyond ASCII measured by their Punycode length, and the exact
 * number pattern.
 */
#include "standin/rule_check.h"

#include <charconv>
#include <vector>

#include "output/validation_block.h"
#include "rules/rule_reader.h"
#include "standin/page_charset.h"

namespace skelvane {
namespace {

// The white space and line terminators that a script's trim() strips.
bool IsScriptSpace(char16_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiAlnum(char16_t c) {
  return IsAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The value a generated line assigns: the script's number(ScriptNumber(text)).
double ScriptValue(std::optional<std::string_view> text) {
  if (!text) return 0;
  const std::string literal = ScriptNumber(*text);
  double value = 0;
  std::from_chars(literal.data(), literal.data() + literal.size(), value);
  return value;
}

// Characters as the script's characters() counts them: code units, a
// surrogate pair counted once.
size_t Characters(std::u16string_view v) {
  size_t n = 0;
  for (size_t i = 0; i < v.size(); ++i, ++n) {
    if (IsHigh(v[i]) && i + 1 < v.size() && IsLow(v[i + 1])) ++i;
  }
  return n;
}

// Like a script's split, it always gives at least one part: "a@b@" gives "a", "b" and "".
std::vector<std::u16string_view> Split(std::u16string_view s, char16_t at) {
  std::vector<std::u16string_view> parts;
  for (;;) {
    const size_t i = s.find(at);
    parts.push_back(s.substr(0, i));
    if (i == std::u16string_view::npos) return parts;
    s.remove_prefix(i + 1);
  }
}

// DOMAIN_LABEL: 1 to 63 of A-Z a-z 0-9 "-", no "-" at either end.
bool IsDomainLabel(std::u16string_view label) {
  // 63 is the most a DNS label may hold.
  if (label.empty() || label.size() > 63) return false;
  if (label.front() == u'-' || label.back() == u'-') return false;
  for (char16_t c : label) {
    if (!IsAsciiAlnum(c) && c != u'-') return false;
  }
  return true;
}

constexpr std::u16string_view kEmailLocalPunctuation = u".!#$%&'*+/=?^_`{|}~-";

// Code points beyond ASCII that are no letter, mark or digit, by block:
// Latin-1 signs, general punctuation, currency, arrows and mathematical
// signs through dingbats, CJK and full-width punctuation, private use,
// specials and emoji. What is left counts as \p{L}, \p{M} or \p{N}.
bool IsLetterLike(char32_t c) {
  if (c < 0x80) return IsAsciiAlnum(static_cast<char16_t>(c));
  if (c <= 0xBF) {
    return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA ||
           (c >= 0xBC && c <= 0xBE);
  }
  if (c == 0xD7 || c == 0xF7) return false;
  const struct {
    char32_t first, last;
  } kNotLetters[] = {
      {0x2000, 0x206F}, {0x20A0, 0x20CF}, {0x2190, 0x245F}, {0x2500, 0x2775},
      {0x2794, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x3004}, {0x3008, 0x3020},
      {0x3030, 0x3030}, {0x303D, 0x303D}, {0xD800, 0xF8FF}, {0xFE10, 0xFE1F},
      {0xFE30, 0xFE6F}, {0xFEFF, 0xFEFF}, {0xFF00, 0xFF0F}, {0xFF1A, 0xFF20},
      {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFF0, 0xFFFF}, {0x1F000, 0x1FAFF},
      {0xF0000, 0x10FFFF},
  };
  for (const auto& range : kNotLetters) {
    if (c >= range.first && c <= range.last) return false;
  }
  return true;
}

// The length of a label's ASCII form: "xn--" and its Punycode (RFC 3492).
size_t PunycodeLength(const std::u32string& label) {
  // The RFC 3492 parameters. "bücher": 4 + 5 basic characters + 1 delimiter gives 10. The ü then
  // adds delta 124 * 6 + 1 = 745, which takes three digits (745 / 35 = 21, 20 / 35 = 0), for 13,
  // the length of "xn--bcher-kva".
  constexpr char32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
  size_t length = 4;
  size_t basic = 0;
  for (char32_t c : label) basic += c < 0x80;
  length += basic + (basic > 0 ? 1 : 0);
  auto adapt = [&](uint64_t delta, uint64_t points, bool first) {
    delta = first ? delta / kDamp : delta / 2;
    delta += delta / points;
    uint64_t k = 0;
    while (delta > ((kBase - kTMin) * kTMax) / 2) {
      delta /= kBase - kTMin;
      k += kBase;
    }
    return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
  };
  uint64_t n = 0x80, delta = 0, bias = 72;
  size_t handled = basic;
  while (handled < label.size()) {
    // The smallest code point at or above n, which is the next one to encode.
    char32_t m = 0x10FFFF + 1;
    for (char32_t c : label) {
      if (c >= n && c < m) m = c;
    }
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : label) {
      if (c < n) ++delta;
      if (c != n) continue;
      uint64_t q = delta;
      for (uint64_t k = kBase;; k += kBase) {
        // The digit threshold, clamped between kTMin and kTMax by the current bias.
        const uint64_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        ++length;
        q = (q - t) / (kBase - t);
      }
      ++length;
      // The bias is adapted after each encoded code point and is damped more strongly after the
      // first.
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return length;
}

std::u32string CodePoints(std::u16string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsHigh(s[i]) && i + 1 < s.size() && IsLow(s[i + 1])) {
      // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out += static_cast<char32_t>(0x10000 + ((s[i] - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// asciiDomain() followed by the label test, for a domain beyond ASCII.
bool IsInternationalDomain(std::u16string_view domain) {
  const std::u32string points = CodePoints(domain);
  if (points.empty()) return false;
  for (char32_t c : points) {
    if (c != U'.' && c != U'-' && !IsLetterLike(c)) return false;
  }
  std::vector<std::u32string> labels(1);
  for (char32_t c : points) {
    if (c == U'.') {
      labels.emplace_back();
    } else {
      labels.back() += c;
    }
  }
  // A single label such as "café" is refused.
  if (labels.size() < 2) return false;
  // The address parser takes a last label of digits for an IPv4 address.
  const std::u32string& last = labels.back();
  // "exämple.123" is refused. An empty last label skips this test and fails the label test below
  // instead.
  if (!last.empty() && last.find_first_not_of(U"0123456789") == std::u32string::npos) {
    return false;
  }
  for (const std::u32string& label : labels) {
    bool ascii = true;
    for (char32_t c : label) ascii = ascii && c < 0x80;
    if (ascii) {
      if (!IsDomainLabel(std::u16string(label.begin(), label.end()))) return false;
    } else if (PunycodeLength(label) > 63) {
      return false;
    }
  }
  return true;
}

bool IsEmail(std::u16string_view v) {
  const std::vector<std::u16string_view> parts = Split(v, u'@');
  if (parts.size() != 2 || parts[0].empty()) return false;
  for (char16_t c : parts[0]) {
    if (!IsAsciiAlnum(c) && kEmailLocalPunctuation.find(c) == std::u16string_view::npos) {
      return false;
    }
  }
  const std::u16string_view domain = parts[1];
  for (char16_t c : domain) {
    if (c >= 0x80) return IsInternationalDomain(domain);
  }
  const std::vector<std::u16string_view> labels = Split(domain, u'.');
  if (labels.size() < 2) return false;
  for (std::u16string_view label : labels) {
    if (!IsDomainLabel(label)) return false;
  }
  return true;
}

// digitCount(): ASCII digits counted, -1 at a code unit neither a digit
// nor one of `allowed`.
long DigitCount(std::u16string_view v, std::u16string_view allowed) {
  long digits = 0;
  for (char16_t c : v) {
    if (IsAsciiDigit(c)) {
      ++digits;
    } else if (allowed.find(c) == std::u16string_view::npos) {
      return -1;
    }
  }
  return digits;
}

// NUMBER: /^-?(?:\d+(?:\.\d*)?|\.\d+)$/, and its value as Number() reads it.
std::optional<double> PlainNumber(std::u16string_view v) {
  size_t i = 0;
  if (i < v.size() && v[i] == u'-') ++i;
  const size_t int_begin = i;
  while (i < v.size() && IsAsciiDigit(v[i])) ++i;
  const bool int_digits = i > int_begin;
  if (i < v.size() && v[i] == u'.') {
    const size_t frac_begin = ++i;
    while (i < v.size() && IsAsciiDigit(v[i])) ++i;
    if (!int_digits && i == frac_begin) return std::nullopt;
  } else if (!int_digits) {
    return std::nullopt;
  }
  if (i != v.size()) return std::nullopt;
  const std::string ascii(v.begin(), v.end());
  double value = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return value;
}

}  // namespace

std::u16string_view TrimScriptSpace(std::u16string_view value) {
  while (!value.empty() && IsScriptSpace(value.front())) value.remove_prefix(1);
  while (!value.empty() && IsScriptSpace(value.back())) value.remove_suffix(1);
  return value;
}

// Gives nothing when the rule names no field or matches no known row.
std::optional<RuleCheck> RuleCheck::For(std::string_view rule, std::string_view charset) {
  const RuleReading reading = ReadRuleExactly(rule);
  if (reading.field.empty() || !reading.row) return std::nullopt;
  RuleCheck check;
  check.field_ = reading.field;
  check.row_ = reading.row;
  check.message_ = reading.Value(RuleValue::kMessage).value_or("");
  // Blanks are allowed only when the part reads as exactly 1.
  check.blank_ok_ = ScriptValue(reading.Value(RuleValue::kBlank)) == 1;
  check.least_ = ScriptValue(reading.Value(RuleValue::kMin));
  // Missing minimum and maximum parts are 0, and a most_ of 0 means there is no upper bound.
  check.most_ = ScriptValue(reading.Value(RuleValue::kMax));
  // Decoded, so that the punctuation compares as UTF-16 units with the value.
  if (auto punct = reading.Value(RuleValue::kPunct)) check.punct_ = DecodeText(*punct, charset);
  return check;
}

bool RuleCheck::Passes(std::u16string_view value) const {
  const std::u16string_view v = TrimScriptSpace(value);
  // A value that is empty after trimming passes exactly when blanks are allowed, whatever the
  // type.
  if (v.empty()) return blank_ok_;
  auto within = [&](double n) { return n >= least_ && (most_ == 0 || n <= most_); };
  switch (row_->type) {
    case RuleType::kFilledIn:
      // With least_ 2 and most_ 0, "a" fails and "ab" passes.
      return within(static_cast<double>(Characters(v)));
    case RuleType::kEmail:
      return IsEmail(v);
    case RuleType::kNumberSequence: {
      const long digits = DigitCount(v, punct_);
      // digits > 0, so a value made only of allowed punctuation fails even when least_ is 0.
      return digits > 0 && within(static_cast<double>(digits));
    }
    case RuleType::kNumberValue: {
      const std::optional<double> number = PlainNumber(v);
      // The range applies to the number itself: with least_ 1 and most_ 10, "10.0" passes and "11"
      // fails.
      return number && within(*number);
    }
  }
  // Reached only for a type that none of the cases names.
  return true;
}

}  // namespace skelvane
