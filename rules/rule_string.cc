#include "rules/rule_string.h"

#include "page/bytes.h"

namespace skelvane {
namespace {

constexpr std::string_view kSep = "^";

std::string Join(std::initializer_list<std::string_view> fields) {
  std::string out;
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) out += kSep;
    out += f;
    first = false;
  }
  return out;
}

}  // namespace

std::string BuildRuleString(RuleType type, std::string_view field, const RuleParams& p) {
  const std::string_view blank = p.blank_ok ? "1" : "0";
  switch (type) {
    case RuleType::kFilledIn:
      return Join({field, "0", p.min, p.max, blank, p.message});
    case RuleType::kEmail:
      return Join({field, "1", blank, p.message});
    case RuleType::kNumberSequence:
      return Join({field, "2", p.min, p.max, p.punct, blank, p.message});
    case RuleType::kNumberValue:
      return Join({field, "3", p.min, p.max, blank, p.message});
  }
  return {};
}

std::string_view RuleFieldName(std::string_view rule) { return rule.substr(0, rule.find('^')); }

std::string MadeRuleDisplayText(std::string_view field, RuleType type) {
  static constexpr std::string_view kSuffix[] = {" (filled-in)", " (email address)",
                                                 " (number sequence)", " (number value)"};
  std::string text(field);
  text += kSuffix[static_cast<int>(type)];
  return text;
}

std::string RestoredRuleDisplayText(std::string_view rule) {
  static constexpr std::string_view kSuffix[] = {" (filled-in)", " (email)",
                                                 " (number sequence)", " (number value)"};
  size_t caret = rule.find('^');
  if (caret == npos) return std::string(rule);
  std::string text(rule.substr(0, caret));
  int type = 0;
  if (ReadLeadingInt(rule.substr(caret + 1), &type) && type >= 0 && type <= 3) {
    text += kSuffix[type];
  }
  return text;
}

}  // namespace skelvane
