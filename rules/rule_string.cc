#include "rules/rule_string.h"

#include "page/bytes.h"

namespace skelvane {

RuleParamsText RuleParamsTextOf(RuleValue value) {
  switch (value) {
    case RuleValue::kMin: return &RuleParams::min;
    case RuleValue::kMax: return &RuleParams::max;
    case RuleValue::kPunct: return &RuleParams::punct;
    case RuleValue::kBlank: return nullptr;
    case RuleValue::kMessage: return &RuleParams::message;
  }
  return nullptr;
}

std::string BuildRuleString(RuleType type, std::string_view field, const RuleParams& p) {
  const RuleTypeRow& row = RuleTypeRowOf(type);
  std::string out(field);
  out += '^';
  out += row.code;
  for (const RuleTypeValue& v : row.values) {
    out += '^';
    if (RuleParamsText text = RuleParamsTextOf(v.value)) {
      out += p.*text;
    } else {
      out += p.blank_ok ? "1" : "0";
    }
  }
  return out;
}

std::string_view RuleFieldName(std::string_view rule) { return rule.substr(0, rule.find('^')); }

std::string MadeRuleDisplayText(std::string_view field, RuleType type) {
  std::string text(field);
  text += RuleTypeRowOf(type).made_suffix;
  return text;
}

std::string RestoredRuleDisplayText(std::string_view rule) {
  size_t caret = rule.find('^');
  if (caret == npos) return std::string(rule);
  std::string text(rule.substr(0, caret));
  const std::span<const RuleTypeRow> rows = RuleTypeRows();
  int code = 0;
  if (ReadLeadingInt(rule.substr(caret + 1), &code) && code >= 0 &&
      static_cast<size_t>(code) < rows.size()) {
    text += rows[code].restored_suffix;
  }
  return text;
}

}  // namespace skelvane
