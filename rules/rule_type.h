// The rule types, one row each. The rule string, both display texts, the
// generated script lines and page 2 all read these rows, so a type's values
// stand in the same order everywhere:
//
//   type name          code  values after NAME^CODE        display suffix (made / restored)
//   "filled-in"        "0"   MIN MAX BLANK MESSAGE         " (filled-in)"
//   "email"            "1"   BLANK MESSAGE                 " (email address)" / " (email)"
//   "number sequence"  "2"   MIN MAX PUNCT BLANK MESSAGE   " (number sequence)"
//   "number value"     "3"   MIN MAX BLANK MESSAGE         " (number value)"
//
// So in "zip^2^5^9^-^0^m" (pieces split at "^", the field name is piece 0) MIN is
// piece 2 and BLANK piece 5, and the script calls skelvane_numseq for it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace skelvane {

enum class RuleType { kFilledIn = 0, kEmail = 1, kNumberSequence = 2, kNumberValue = 3 };

enum class RuleValue { kMin, kMax, kPunct, kBlank, kMessage };

// MIN, MAX and BLANK are numbers: the script reads them as numbers, and
// page 2 refuses other text in the edits of MIN and MAX.
[[nodiscard]] constexpr bool IsNumberValue(RuleValue value) {
  return value == RuleValue::kMin || value == RuleValue::kMax || value == RuleValue::kBlank;
}

struct RuleForm;  // page 2's controls, rules/validation_page.h

struct RuleTypeValue {
  RuleValue value;
  // Page 2's edit that feeds the value, and its name in page 2's refusals
  // ("minimum number of digits"); none for BLANK, which is the check box.
  std::string RuleForm::*edit;
  std::string_view edit_label;
};

struct RuleTypeRow {
  RuleType type;
  std::string_view code;
  std::string_view name;                  // in plain words: "email" (skelvane-cli --json)
  std::span<const RuleTypeValue> values;  // after NAME^CODE, in string order
  std::string_view made_suffix;           // a rule made on page 2
  std::string_view restored_suffix;       // a rule restored from a page
  std::string_view check;                 // the template's check function

  // The piece of the rule string that holds `value`, or nothing when the
  // type has no such value: number value, kBlank -> 4; e-mail, kMin -> none.
  [[nodiscard]] std::optional<size_t> PieceOf(RuleValue value) const;
};

// All rows; row i has code i.
[[nodiscard]] std::span<const RuleTypeRow> RuleTypeRows();

// `type` must be one of the four.
[[nodiscard]] const RuleTypeRow& RuleTypeRowOf(RuleType type);

// The row whose code is exactly `code`: "2" -> number sequence; "02", " 2",
// "4" and "" -> none.
[[nodiscard]] const RuleTypeRow* RuleTypeRowWithCode(std::string_view code);

}  // namespace skelvane
