// The page script's check of one rule (data/skmodel.txt: skelvane_filledin,
// skelvane_email, skelvane_numseq, skelvane_number), in C++, so that a form
// that reached the stand-in with a value its own page would have refused
// can be told. Values are text as the script sees it: UTF-16 code units of
// the field's value (standin/page_charset.h decodes the bytes sent).
//
// Every check takes the value trimmed of white space as JavaScript's
// trim() trims it. An empty value passes when BLANK is 1, and else fails,
// whatever the minimum. Otherwise, with MIN and MAX read as the generated
// script lines read them (output/validation_block.h: ScriptNumber, so text
// that is no number is 0) and MAX 0 meaning no maximum:
//   filled-in        MIN <= characters <= MAX, a character being a code
//                    point ("😀" is one)
//   email            one "@"; before it only A-Z a-z 0-9 and
//                    .!#$%&'*+/=?^_`{|}~- ; after it at least two labels
//                    separated by ".", each 1 to 63 of A-Z a-z 0-9 "-",
//                    not beginning or ending with "-"
//   number sequence  only ASCII digits and the characters of PUNCT, at
//                    least one digit, MIN <= digits <= MAX
//   number value     -?(digits(.digits?)?|.digits), MIN <= value <= MAX
//
//   "zip^2^5^9^- ^0^Bad zip"   passes " 123-45 " and "12 345"; fails
//                              "1234", "12a45", "--", ""
//   "qty^3^1^99^1^m"           passes "", "1.", " 99"; fails "0.5", "100",
//                              "1e1", "+5"
//
// A domain with letters beyond ASCII the script hands to the browser's
// address parser for its ASCII form; here it passes when it holds only
// letters, marks and digits besides "." and "-" (told apart from
// punctuation and symbols by their Unicode blocks, not a full table) and
// each label's ASCII form (Punycode, "xn--...") fits in 63 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/rule_type.h"

namespace skelvane {

class RuleCheck {
 public:
  // The check the page's script makes for `rule`, or nothing when it makes
  // none: no field name, or a code other than exactly "0" to "3" (the
  // script lines are not written for them). PUNCT is read in `charset`,
  // the page's (standin/page_charset.h). Views point into `rule`.
  [[nodiscard]] static std::optional<RuleCheck> For(std::string_view rule,
                                                    std::string_view charset);

  // Whether the script lets `value` through, untrimmed as the field holds it.
  [[nodiscard]] bool Passes(std::u16string_view value) const;

  [[nodiscard]] std::string_view field() const { return field_; }
  [[nodiscard]] const RuleTypeRow& row() const { return *row_; }
  [[nodiscard]] std::string_view message() const { return message_; }

 private:
  RuleCheck() = default;

  std::string_view field_;
  const RuleTypeRow* row_ = nullptr;
  std::string_view message_;
  bool blank_ok_ = false;
  double least_ = 0;
  double most_ = 0;
  std::u16string punct_;
};

// `value` without the white space JavaScript's trim() removes at its ends:
// tab, VT, FF, blank, U+00A0, U+FEFF, the space separators (U+1680,
// U+2000 to U+200A, U+202F, U+205F, U+3000) and the line terminators (LF,
// CR, U+2028, U+2029).
[[nodiscard]] std::u16string_view TrimScriptSpace(std::u16string_view value);

}  // namespace skelvane
