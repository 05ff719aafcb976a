#include "rules/rule_type.h"

#include "rules/validation_page.h"

namespace skelvane {
namespace {

constexpr RuleTypeValue kBlank{RuleValue::kBlank, nullptr, {}};
constexpr RuleTypeValue kMessage{RuleValue::kMessage, &RuleForm::message, "error message"};

constexpr RuleTypeValue kFilledInValues[] = {
    {RuleValue::kMin, &RuleForm::min, "minimum number of characters"},
    {RuleValue::kMax, &RuleForm::max, "maximum number of characters"},
    kBlank,
    kMessage,
};

constexpr RuleTypeValue kEmailValues[] = {kBlank, kMessage};

constexpr RuleTypeValue kNumberSequenceValues[] = {
    {RuleValue::kMin, &RuleForm::seq_min, "minimum number of digits"},
    {RuleValue::kMax, &RuleForm::seq_max, "maximum number of digits"},
    {RuleValue::kPunct, &RuleForm::punct, "punctuation characters"},
    kBlank,
    kMessage,
};

constexpr RuleTypeValue kNumberValueValues[] = {
    {RuleValue::kMin, &RuleForm::num_min, "minimum value"},
    {RuleValue::kMax, &RuleForm::num_max, "maximum value"},
    kBlank,
    kMessage,
};

constexpr RuleTypeRow kRows[] = {
    {RuleType::kFilledIn, "0", "filled-in", kFilledInValues, " (filled-in)", " (filled-in)",
     "skelvane_filledin"},
    {RuleType::kEmail, "1", "email", kEmailValues, " (email address)", " (email)",
     "skelvane_email"},
    {RuleType::kNumberSequence, "2", "number sequence", kNumberSequenceValues,
     " (number sequence)", " (number sequence)", "skelvane_numseq"},
    {RuleType::kNumberValue, "3", "number value", kNumberValueValues, " (number value)",
     " (number value)", "skelvane_number"},
};

constexpr bool RowsInCodeOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const RuleTypeRow& row = kRows[i];
    if (static_cast<size_t>(row.type) != i || row.code.size() != 1 ||
        row.code[0] != static_cast<char>('0' + i)) {
      return false;
    }
  }
  return true;
}
static_assert(RowsInCodeOrder(), "RuleTypeRowOf and the restored display text index by code");

}  // namespace

std::optional<size_t> RuleTypeRow::PieceOf(RuleValue value) const {
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].value == value) return i + 2;
  }
  return std::nullopt;
}

std::span<const RuleTypeRow> RuleTypeRows() { return kRows; }

const RuleTypeRow& RuleTypeRowOf(RuleType type) { return kRows[static_cast<size_t>(type)]; }

const RuleTypeRow* RuleTypeRowWithCode(std::string_view code) {
  for (const RuleTypeRow& row : kRows) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace skelvane
