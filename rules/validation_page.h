// What page 2 does with its controls, without the controls: the default
// messages, the name suggestion, the presets, Add and Remove. The window
// copies its controls into RuleForm, calls these, and copies back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/rule_list.h"
#include "rules/rule_string.h"

namespace skelvane {

// The page's rule controls, as text exactly as typed.
struct RuleForm {
  RuleType type = RuleType::kFilledIn;
  std::string min = "1";       // EditMin
  std::string max = "0";       // EditMax
  std::string seq_min = "10";  // EditSeqMin
  std::string seq_max = "0";   // EditSeqMax
  std::string punct = " ()-+"; // EditPunct
  std::string num_min = "1";   // EditNumMin
  std::string num_max = "0";   // EditNumMax
  bool blank_ok = false;       // CheckBoxBlankOK
  std::string message;         // EditErrorMsg
};

// The message a rule type's radio button puts in the error message box when
// it becomes selected, or nothing when it leaves the box alone. `field` is
// the selected field, if any.
[[nodiscard]] std::optional<std::string> DefaultMessage(RuleType type,
                                                        const std::string* field);

// The name suggestion: selects the rule type (running its default message
// when the type changes), then sets the message and, for digit sequences,
// the digit counts and punctuation. "E-Mail" -> e-mail rule, "Zipcode" ->
// zip values, "your_age" and "customerAge" -> number value ("age" begins a
// word), "homepage" and "message" -> filled in.
void SuggestRule(std::string_view field, RuleForm* form);

enum class Preset { kPhone, kZip, kDate };

// A preset link: the digit-sequence rule with the preset's values.
void ApplyPreset(Preset preset, const std::string* field, RuleForm* form);

// Selecting a radio button: the type changes and, if it was not selected
// before, its default message is applied.
void SelectRuleType(RuleType type, const std::string* field, RuleForm* form);

struct AddResult {
  enum Kind { kRefused, kAppended, kReplaced } kind;
  size_t position = 0;
  std::string message;  // shown for kRefused and kReplaced
};

// Add's refusal of a field without a name, which a check cannot reach.
inline constexpr std::string_view kNamelessFieldMessage =
    "You cannot validate this field because it has no name. You must edit your HTML file and "
    "give the field a name first.";

// Add for the field; refuses an empty name, names with ".", "'" or " ",
// values the stored rules cannot carry, and limits of the chosen type that
// are not numbers.
[[nodiscard]] AddResult AddRule(std::string_view field, const RuleForm& form, RuleList* rules);

// Removes rule i; returns the position to select afterwards, if any.
[[nodiscard]] std::optional<size_t> RemoveRule(size_t i, RuleList* rules);

}  // namespace skelvane
