/*
 * Page 2's rule editing, worked on copied control texts rather than on the controls.
 * SelectRuleType and DefaultMessage set the rule type and its message. SuggestRule chooses a type
 * from the field's name, and ApplyPreset fills the digit-sequence edits from a fixed table.
 * AddRule checks the field name and every edit of the chosen type before it builds the rule string
 * from ParamsOf. It then writes the rule into the RuleList, replacing the field's earlier rule in
 * place. RemoveRule returns the row to select afterwards.
 */
#include "rules/validation_page.h"

#include "page/bytes.h"
#include "rules/stored_rules.h"

namespace skelvane {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// A plain substring test, so "phonenumber" matches both "phone" and "num".
bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (text.find(w) != npos) return true;
  }
  return false;
}

// Digit-sequence values, indexed by Preset. blank_ok is not used: a preset
// leaves the check box as it is.
const RuleParams& PresetParams(Preset preset) {
  // The order must follow Preset's enumerators (kPhone, kZip, kDate), since the enum value is the
  // index; for example a zip takes 5 to 9 digits and may contain "-".
  static const RuleParams kPresets[] = {
      {.min = "10", .max = "10", .punct = " ()-+",
       .message = "Please enter a valid phone number with area code."},
      {.min = "5", .max = "9", .punct = "-", .message = "Please enter a valid zip code."},
      {.min = "6", .max = "6", .punct = "-/",
       .message = "Please enter a date in the format dd/mm/yy."},
  };
  return kPresets[static_cast<size_t>(preset)];
}

// A plain decimal: what the generated script takes as a number.
bool IsPlainNumber(std::string_view s) {
  // A leading "-" is allowed. `digits` marks where the integer digits begin, so "-" alone or ".5"
  // has none and fails. "-3.25" passes; "1." fails because its fraction is empty; "1e3" stops at
  // "e".
  size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  size_t digits = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  if (i == digits) return false;
  if (i == s.size()) return true;
  if (s[i] != '.') return false;
  size_t frac = ++i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i > frac && i == s.size();
}

// The refusal for the first edit of the form's type whose text the page
// cannot carry or the script cannot take, if any.
std::optional<std::string> EditRefusal(const RuleForm& form) {
  // Only values with an edit control are checked, in the row's order, so the first offending edit
  // decides the message; "^" is refused here as well.
  for (const RuleTypeValue& v : RuleTypeRowOf(form.type).values) {
    if (!v.edit) continue;
    const std::string& text = form.*v.edit;
    const std::string label(v.edit_label);
    if (auto bad = UncarriableText(text, true)) {
      return "The " + label + " cannot contain " + QuotedUncarriable(*bad) +
             ": Skelvane stores the rule in the page, where it would break the page. "
             "Please change it.";
    }
    if (IsNumberValue(v.value) && !IsPlainNumber(text)) {
      return "The " + label + " must be a number, such as 0 or 10.";
    }
  }
  return std::nullopt;
}

RuleParams ParamsOf(const RuleForm& form) {
  RuleParams params;
  params.blank_ok = form.blank_ok;
  for (const RuleTypeValue& v : RuleTypeRowOf(form.type).values) {
    // Each edit's text lands in the RuleParams member that RuleParamsTextOf names for its value;
    // values with no edit keep RuleParams' defaults.
    if (v.edit) params.*RuleParamsTextOf(v.value) = form.*v.edit;
  }
  return params;
}

}  // namespace

std::optional<std::string> DefaultMessage(RuleType type, const std::string* field) {
  // kEmail's message names no field, so it is given even with no field selected; the other types
  // leave the box alone when `field` is null.
  switch (type) {
    case RuleType::kFilledIn:
      if (!field) return std::nullopt;
      return "Field \"" + *field + "\" must be filled in.";
    case RuleType::kEmail:
      return "Please enter a valid email address";
    case RuleType::kNumberSequence:
      if (!field) return std::nullopt;
      return "The value in field \"" + *field + "\" is not valid.";
    case RuleType::kNumberValue:
      if (!field) return std::nullopt;
      return "Field '" + *field + "' must contain a valid number.";
  }
  return std::nullopt;
}

void SelectRuleType(RuleType type, const std::string* field, RuleForm* form) {
  // Picking the type already selected keeps whatever message the user typed.
  if (form->type == type) return;
  form->type = type;
  if (auto message = DefaultMessage(type, field)) form->message = *message;
}

namespace {

// "age" as a word of the name: at its start, after a byte that is no
// letter, or as "Age" right after a lower-case letter ("your_age",
// "customerAge"), but not inside "message", "page" or "language".
bool HasAgeWord(std::string_view field) {
  auto letter = [](char c) { return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z'; };
  // Each hit is tested, then the search resumes one byte on. "your_age" passes because "_"
  // precedes it, "customerAge" because "r" precedes a capital "A"; "homepage" fails both, since
  // "p" is a letter and its "a" is lower case.
  for (size_t at = 0; (at = FindNoCase(field, "age", at)) != npos; ++at) {
    if (at == 0 || !letter(field[at - 1])) return true;
    if (field[at] == 'A' && field[at - 1] >= 'a' && field[at - 1] <= 'z') return true;
  }
  return false;
}

}  // namespace

void SuggestRule(std::string_view field_view, RuleForm* form) {
  const std::string field(field_view);
  const std::string name = Lower(field);
  // The order of the tests settles overlaps: "email_zip" gets the e-mail rule and "phone_date" the
  // phone preset. The fixed message written after SelectRuleType replaces the box even when the
  // type did not change.
  if (ContainsAny(name, {"email", "e-mail", "e_mail"})) {
    SelectRuleType(RuleType::kEmail, &field, form);
    form->message = "Please enter a valid email address.";
  } else if (ContainsAny(name, {"zip"})) {
    ApplyPreset(Preset::kZip, &field, form);
  } else if (ContainsAny(name, {"fax", "phone"})) {
    ApplyPreset(Preset::kPhone, &field, form);
  } else if (ContainsAny(name, {"date"})) {
    ApplyPreset(Preset::kDate, &field, form);
  } else if (ContainsAny(name, {"num", "quant", "qty", "price"}) || HasAgeWord(field)) {
    SelectRuleType(RuleType::kNumberValue, &field, form);
    form->message = "Field \"" + field + "\" must contain a valid number.";
  } else {
    SelectRuleType(RuleType::kFilledIn, &field, form);
    form->message = "Field \"" + field + "\" must be filled in.";
  }
}

void ApplyPreset(Preset preset, const std::string* field, RuleForm* form) {
  SelectRuleType(RuleType::kNumberSequence, field, form);
  const RuleParams& values = PresetParams(preset);
  // Only the kNumberSequence row's edits are written; blank_ok and the other types' edits stay as
  // they were.
  for (const RuleTypeValue& v : RuleTypeRowOf(RuleType::kNumberSequence).values) {
    if (v.edit) form->*v.edit = values.*RuleParamsTextOf(v.value);
  }
}

AddResult AddRule(std::string_view field, const RuleForm& form, RuleList* rules) {
  // The script would find no field to check, and the form would post unchecked.
  if (field.empty()) return {AddResult::kRefused, 0, std::string(kNamelessFieldMessage)};
  for (char special : {'.', '\'', ' '}) {
    if (field.find(special) != npos) {
      return {AddResult::kRefused, 0,
              "You cannot validate this field because the field name contains a special "
              "character (such as a space, apostrophe or period). You must edit your HTML file "
              "and change the field name first."};
    }
  }
  const std::string name(field);
  // This runs after the special-character test, and it reports only the first uncarriable text the
  // name holds.
  if (auto bad = UncarriableText(field, true)) {
    return {AddResult::kRefused, 0,
            "The field name \"" + name + "\" contains " + std::string(*bad) +
                ", which Skelvane cannot store with the rule. You must edit your HTML file "
                "and change the field name first."};
  }
  if (auto refusal = EditRefusal(form)) return {AddResult::kRefused, 0, std::move(*refusal)};

  // The rule is built only after every check has passed, so a refusal leaves `rules` untouched.
  std::string rule = BuildRuleString(form.type, field, ParamsOf(form));
  std::string display = MadeRuleDisplayText(field, form.type);
  // A field has at most one rule. A second Add for it replaces the stored rule at the same
  // position and returns a message; a new field goes to the end with an empty message.
  if (auto at = rules->Find(field)) {
    rules->Replace(*at, std::move(rule), std::move(display));
    return {AddResult::kReplaced, *at,
            "Validation settings for field \"" + name + "\" have been updated."};
  }
  rules->Append(std::move(rule), std::move(display));
  return {AddResult::kAppended, rules->size() - 1, ""};
}

std::optional<size_t> RemoveRule(size_t i, RuleList* rules) {
  // An out-of-range index changes nothing and selects nothing.
  if (i >= rules->size()) return std::nullopt;
  rules->Remove(i);
  if (rules->empty()) return std::nullopt;
  // Keeps the same index when a later row slid up into it, else takes the new last row. Removing
  // index 2 of 3 rules selects 1; removing index 0 of 3 selects 0.
  return i < rules->size() ? i : i - 1;
}

}  // namespace skelvane
