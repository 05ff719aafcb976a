#include "output/validation_block.h"

#include "page/bytes.h"
#include "rules/rule_reader.h"
#include "rules/stored_rules.h"

namespace skelvane {
namespace {

bool IsIdentifierStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsIdentifier(std::string_view s) {
  if (s.empty() || !IsIdentifierStart(s[0])) return false;
  for (char c : s) {
    if (!IsIdentifierStart(c) && !IsDigit(c)) return false;
  }
  return true;
}

// The variables the template's checks read, in the order the lines set them.
struct ScriptLine {
  RuleValue value;
  std::string_view assign;
};
constexpr ScriptLine kScriptLines[] = {
    {RuleValue::kBlank, "b="},       {RuleValue::kMessage, "errmsg="},
    {RuleValue::kPunct, "punct="},   {RuleValue::kMin, "min="},
    {RuleValue::kMax, "max="},
};

}  // namespace

std::string ScriptStringBody(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '<': out += "\\x3C"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ScriptNumber(std::string_view s) {
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  size_t int_begin = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  size_t int_end = i;
  if (int_end == int_begin) return "0";
  if (i < s.size()) {
    if (s[i] != '.') return "0";
    size_t frac_begin = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == frac_begin || i != s.size()) return "0";
  }
  while (int_begin + 1 < int_end && s[int_begin] == '0') ++int_begin;
  std::string out = negative ? "-" : "";
  out += s.substr(int_begin);
  return out;
}

std::string FieldReference(std::string_view form_name, std::string_view field) {
  if (IsIdentifier(form_name) && IsIdentifier(field)) {
    return "document." + std::string(form_name) + "." + std::string(field);
  }
  return "document.forms[\"" + ScriptStringBody(form_name) + "\"].elements[\"" +
         ScriptStringBody(field) + "\"]";
}

std::string RuleLines(std::string_view rule, std::string_view form_name) {
  const RuleReading reading = ReadRuleExactly(rule);
  if (reading.field.empty() || !reading.row) return {};
  std::string out;
  for (const ScriptLine& line : kScriptLines) {
    const std::optional<std::string_view> text = reading.Value(line.value);
    if (!text) continue;
    out += line.assign;
    out += IsNumberValue(line.value) ? ScriptNumber(*text) : "\"" + ScriptStringBody(*text) + "\"";
    out += ";\r\n";
  }
  out += "if (! " + std::string(reading.row->check) + "(" +
         FieldReference(form_name, reading.field) + ") ) return false ;\r\n\r\n";
  return out;
}

std::string ValidationBlock(std::string_view script_template,
                            const std::vector<std::string>& rules, std::string_view form_name) {
  std::string block = "\r\n\r\n";
  block += script_template;
  block += "\r\n";
  block += WriteStoredRules(rules);
  for (const std::string& rule : rules) block += RuleLines(rule, form_name);
  block += kBlockEndText;
  return block;
}

}  // namespace skelvane
