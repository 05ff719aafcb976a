#include "rules/rule_reader.h"

#include <span>

#include "page/bytes.h"

namespace skelvane {
namespace {

// Piece `n` of the rule split at "^"; nothing when the rule has fewer.
std::optional<std::string_view> Piece(std::string_view rule, size_t n) {
  for (; n > 0; --n) {
    const size_t caret = rule.find('^');
    if (caret == npos) return std::nullopt;
    rule.remove_prefix(caret + 1);
  }
  return rule.substr(0, rule.find('^'));
}

RuleReading Unread(std::string_view rule) {
  return {.rule = rule, .field = *Piece(rule, 0)};
}

}  // namespace

std::optional<std::string_view> RuleReading::Value(RuleValue value) const {
  if (!row) return std::nullopt;
  const std::optional<size_t> at = row->PieceOf(value);
  if (!at) return std::nullopt;
  return Piece(rule, *at).value_or(std::string_view());
}

RuleReading ReadRuleExactly(std::string_view rule) {
  RuleReading reading = Unread(rule);
  if (const std::optional<std::string_view> code = Piece(rule, 1)) {
    reading.row = RuleTypeRowWithCode(*code);
  }
  return reading;
}

RuleReading ReadRuleLeniently(std::string_view rule) {
  RuleReading reading = Unread(rule);
  const std::span<const RuleTypeRow> rows = RuleTypeRows();
  int code = 0;
  if (const std::optional<std::string_view> piece = Piece(rule, 1);
      piece && ReadLeadingInt(*piece, &code) && code >= 0 &&
      static_cast<size_t>(code) < rows.size()) {
    reading.row = &rows[code];
  }
  return reading;
}

}  // namespace skelvane
