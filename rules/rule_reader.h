// A rule string (rules/rule_string.h) read back: the field, the row of its
// type and each value by its role. Every reader of rule strings goes
// through here, so they split the pieces alike.
//
//   "zip^2^5^9^-^0^Bad zip"   field "zip", number sequence:
//                             MIN "5", MAX "9", PUNCT "-", BLANK "0",
//                             MESSAGE "Bad zip"
//   "short^1"                 field "short", e-mail: BLANK "" and
//                             MESSAGE "", since the rule stops before them
//   "odd^7^x", "hello"        field "odd" / "hello", no type, no values
//
// Pieces are split at every "^" and kept as they stand (not trimmed); a "^"
// in a message ends it, as the format has no escape.
//
// Two readings of the code, kept apart because the generated script and the
// wizard's list of restored rules differ on odd codes:
//   exact      the code as it stands: "2" is number sequence; "02", " 2",
//              "2x" and "" are no type. The build's script lines and
//              skelvane-cli --json read rules so.
//   lenient    the code as "%d" reads it: " 2", "+2", "02" and "2x" are
//              number sequence too; "x", "-1" and "" are no type. The
//              display text of a restored rule reads it so.
//
// The views point into the rule string, which must outlive the reading.
#pragma once

#include <optional>
#include <string_view>

#include "rules/rule_type.h"

namespace skelvane {

struct RuleReading {
  std::string_view rule;
  std::string_view field;            // before the first "^"; the whole rule without one
  const RuleTypeRow* row = nullptr;  // none: the code names no type

  // The text of `value`: "" when the rule stops before its piece, nothing
  // when the type has no such value (MIN of an e-mail rule) or there is no
  // type.
  [[nodiscard]] std::optional<std::string_view> Value(RuleValue value) const;
};

[[nodiscard]] RuleReading ReadRuleExactly(std::string_view rule);
[[nodiscard]] RuleReading ReadRuleLeniently(std::string_view rule);

}  // namespace skelvane
