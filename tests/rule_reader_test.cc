#include "rules/rule_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace skelvane {
namespace {

std::optional<RuleType> TypeOf(const RuleReading& reading) {
  if (!reading.row) return std::nullopt;
  return reading.row->type;
}

constexpr RuleValue kRoles[] = {RuleValue::kMin, RuleValue::kMax, RuleValue::kPunct,
                                RuleValue::kBlank, RuleValue::kMessage};

// The same code read both ways, behind a field and five values.
TEST(ReadRule, ExactAndLenientCodes) {
  constexpr std::optional<RuleType> kNone;
  struct Case {
    std::string code;
    std::optional<RuleType> exact;
    std::optional<RuleType> lenient;
  } cases[] = {
      // Both readings agree on the four codes as written.
      {"0", RuleType::kFilledIn, RuleType::kFilledIn},
      {"1", RuleType::kEmail, RuleType::kEmail},
      {"2", RuleType::kNumberSequence, RuleType::kNumberSequence},
      {"3", RuleType::kNumberValue, RuleType::kNumberValue},
      // Only the lenient reading sees a number around the digits.
      {"02", kNone, RuleType::kNumberSequence},
      {" 2", kNone, RuleType::kNumberSequence},
      {"\t3", kNone, RuleType::kNumberValue},
      {"+1", kNone, RuleType::kEmail},
      {"2x", kNone, RuleType::kNumberSequence},
      {"2 ", kNone, RuleType::kNumberSequence},
      {"-0", kNone, RuleType::kFilledIn},
      // Neither names a type.
      {"", kNone, kNone},
      {"4", kNone, kNone},
      {"-1", kNone, kNone},
      {"x1", kNone, kNone},
      {"4294967298", kNone, kNone},
  };
  for (const Case& c : cases) {
    const std::string rule = "f^" + c.code + "^a^b^c^d^e";
    SCOPED_TRACE(rule);
    const RuleReading exact = ReadRuleExactly(rule);
    const RuleReading lenient = ReadRuleLeniently(rule);
    EXPECT_EQ(exact.field, "f");
    EXPECT_EQ(lenient.field, "f");
    EXPECT_EQ(TypeOf(exact), c.exact);
    EXPECT_EQ(TypeOf(lenient), c.lenient);
    // The values follow the row the code chose: MESSAGE, the last value of
    // every type, stands in a piece that tells the rows apart.
    auto message_of = [](std::optional<RuleType> type) -> std::optional<std::string_view> {
      constexpr std::string_view kMessagePiece[] = {"d", "b", "e", "d"};
      if (!type) return std::nullopt;
      return kMessagePiece[static_cast<int>(*type)];
    };
    EXPECT_EQ(exact.Value(RuleValue::kMessage), message_of(c.exact));
    EXPECT_EQ(lenient.Value(RuleValue::kMessage), message_of(c.lenient));
  }
}

// Each role from its own piece of each type; the roles a type lacks, and
// every role of a rule without a type, are nothing; pieces the rule stops
// before are empty.
TEST(ReadRule, ValuesByRole) {
  struct Case {
    const char* name;
    std::string rule;
    std::string_view field;
    std::optional<RuleType> type;
    std::vector<std::pair<RuleValue, std::string_view>> values;  // the others: nothing
  } cases[] = {
      {"filled-in", "n^0^11^22^b^m", "n", RuleType::kFilledIn,
       {{RuleValue::kMin, "11"}, {RuleValue::kMax, "22"}, {RuleValue::kBlank, "b"},
        {RuleValue::kMessage, "m"}}},
      {"e-mail", "e^1^b^m", "e", RuleType::kEmail,
       {{RuleValue::kBlank, "b"}, {RuleValue::kMessage, "m"}}},
      {"number sequence", "s^2^11^22^p^b^m", "s", RuleType::kNumberSequence,
       {{RuleValue::kMin, "11"}, {RuleValue::kMax, "22"}, {RuleValue::kPunct, "p"},
        {RuleValue::kBlank, "b"}, {RuleValue::kMessage, "m"}}},
      {"number value", "v^3^11^22^b^m", "v", RuleType::kNumberValue,
       {{RuleValue::kMin, "11"}, {RuleValue::kMax, "22"}, {RuleValue::kBlank, "b"},
        {RuleValue::kMessage, "m"}}},
      {"pieces kept as they stand", "  s ^2^ 1^2 ^ - ^ 0^ two  words ", "  s ",
       RuleType::kNumberSequence,
       {{RuleValue::kMin, " 1"}, {RuleValue::kMax, "2 "}, {RuleValue::kPunct, " - "},
        {RuleValue::kBlank, " 0"}, {RuleValue::kMessage, " two  words "}}},
      // Missing pieces.
      {"stops after the code", "short^1", "short", RuleType::kEmail,
       {{RuleValue::kBlank, ""}, {RuleValue::kMessage, ""}}},
      {"stops after MIN", "s^2^5", "s", RuleType::kNumberSequence,
       {{RuleValue::kMin, "5"}, {RuleValue::kMax, ""}, {RuleValue::kPunct, ""},
        {RuleValue::kBlank, ""}, {RuleValue::kMessage, ""}}},
      {"empty pieces", "e^1^^", "e", RuleType::kEmail,
       {{RuleValue::kBlank, ""}, {RuleValue::kMessage, ""}}},
      {"a caret ends the message", "e^1^0^a^b", "e", RuleType::kEmail,
       {{RuleValue::kBlank, "0"}, {RuleValue::kMessage, "a"}}},
      {"no field", "^1^0^m", "", RuleType::kEmail,
       {{RuleValue::kBlank, "0"}, {RuleValue::kMessage, "m"}}},
      {"no caret", "hello", "hello", std::nullopt, {}},
      {"empty code", "a^", "a", std::nullopt, {}},
      {"unknown code", "odd^7^x^y^z^w", "odd", std::nullopt, {}},
      {"empty rule", "", "", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RuleReading reading = ReadRuleExactly(c.rule);
    EXPECT_EQ(reading.rule, c.rule);
    EXPECT_EQ(reading.field, c.field);
    EXPECT_EQ(TypeOf(reading), c.type);
    for (RuleValue role : kRoles) {
      SCOPED_TRACE(static_cast<int>(role));
      std::optional<std::string_view> expected;
      for (const auto& [value, text] : c.values) {
        if (value == role) expected = text;
      }
      EXPECT_EQ(reading.Value(role), expected);
    }
  }
}

}  // namespace
}  // namespace skelvane
