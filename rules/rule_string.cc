#include "rules/rule_string.h"

#include "rules/rule_reader.h"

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
  const RuleReading reading = ReadRuleLeniently(rule);
  std::string text(reading.field);
  if (reading.row) text += reading.row->restored_suffix;
  return text;
}

}  // namespace skelvane
