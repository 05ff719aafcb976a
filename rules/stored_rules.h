// The stored-rules block: how the rule list travels inside a page.
//
//   /*\r\n
//   //SKDATA:RULE1:;RULE2:;\r\n
//   */\r\n
//
// One data line however many rules; no count, version or checksum.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_list.h"

namespace skelvane {

inline constexpr std::string_view kStoredRulesMarker = "//SKDATA:";

[[nodiscard]] std::string WriteStoredRules(const std::vector<std::string>& rules);

// Appends the rules of the first stored-rules block of `page` to `list`.
// The data line ends at the first CR after the marker, else at the first LF;
// pieces between ":;" of 4 bytes or fewer are dropped; text after the last
// ":;" is ignored.
void RestoreRules(std::string_view page, RuleList* list);

// The first of the texts that would break the block or the page's script
// that `text` holds, tried in this order: "a line break" (CR or LF),
// "a NUL byte", "^" when `refuse_caret` (page 2's values, where it would
// split the rule), ":;", "*/", "</", "<!", "<?", "<%" and "<script" in any
// case; nothing when it holds none. "a*/b</c" -> "*/"; "1^2" -> "^" or,
// without refuse_caret, nothing.
[[nodiscard]] std::optional<std::string_view> UncarriableText(std::string_view text,
                                                              bool refuse_caret);

// An UncarriableText as messages name it: "a line break" and "a NUL byte"
// as they are, the others in double quotes ("\":;\"").
[[nodiscard]] std::string QuotedUncarriable(std::string_view what);

// Why `rule` cannot travel in the block and keep the page's script whole
// (an UncarriableText other than "^"), or nothing when it can.
[[nodiscard]] std::optional<std::string> WhyRuleCannotBeStored(std::string_view rule);

// Why the build refuses `rule`: WhyRuleCannotBeStored, else a rule whose
// field name (the text before the first "^") is empty, whose script would
// check nothing while the form posts as if checked. Nothing when the build
// takes it; a rule whose code names no type is taken and writes no check.
//   "^0^1^0^0^m" -> "The validation rule \"^0^1^0^0^m\" has no field name, ..."
[[nodiscard]] std::optional<std::string> WhyRuleCannotBeBuilt(std::string_view rule);

}  // namespace skelvane
