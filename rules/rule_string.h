// Rule strings: one validation rule as one line of "^"-separated fields,
// NAME^CODE and then the values of the type in the order of its row in
// rules/rule_type.h:
//
//   filled-in       NAME^0^MIN^MAX^BLANK^MESSAGE
//   e-mail          NAME^1^BLANK^MESSAGE
//   number sequence NAME^2^MIN^MAX^PUNCT^BLANK^MESSAGE
//   number value    NAME^3^MIN^MAX^BLANK^MESSAGE
//
// Every field is text exactly as typed (not trimmed, possibly empty); BLANK
// is "1" when the field may be left empty. There is no escape mechanism.
#pragma once

#include <string>
#include <string_view>

#include "rules/rule_type.h"

namespace skelvane {

struct RuleParams {
  std::string min;
  std::string max;
  std::string punct;  // number sequence only
  bool blank_ok = false;
  std::string message;
};

// The member that keeps the text of `value`; none for kBlank, which is
// blank_ok. Page 2 fills params and takes presets through it.
using RuleParamsText = std::string RuleParams::*;
[[nodiscard]] RuleParamsText RuleParamsTextOf(RuleValue value);

[[nodiscard]] std::string BuildRuleString(RuleType type, std::string_view field,
                                          const RuleParams& params);

// The text before the first "^"; a rule without "^" is its own field name.
[[nodiscard]] std::string_view RuleFieldName(std::string_view rule);

// The display text of a rule made on the validation page: "email (email address)".
[[nodiscard]] std::string MadeRuleDisplayText(std::string_view field, RuleType type);

// The display text of a rule restored from a page: the field name and the
// suffix for the type read after the first "^" ("a^1^0^x" -> "a (email)",
// the code read leniently: rules/rule_reader.h), no suffix for other types,
// and a rule without "^" shown as it is.
[[nodiscard]] std::string RestoredRuleDisplayText(std::string_view rule);

}  // namespace skelvane
