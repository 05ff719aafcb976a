#include "rules/validation_page.h"

#include <array>

#include "page/bytes.h"
#include "rules/stored_rules.h"

namespace skelvane {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words) {
    if (text.find(w) != npos) return true;
  }
  return false;
}

void SetSequence(RuleForm* form, std::string_view message, std::string_view min,
                 std::string_view max, std::string_view punct) {
  form->message = message;
  form->seq_min = min;
  form->seq_max = max;
  form->punct = punct;
}

// A plain decimal: what the generated script takes as a number.
bool IsPlainNumber(std::string_view s) {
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

// What a value may not hold so that the rule travels in the page intact.
std::optional<std::string_view> Uncarriable(std::string_view value) {
  if (value.find('\r') != npos || value.find('\n') != npos) return "a line break";
  for (std::string_view bad : {"^", ":;", "*/", "</", "<!"}) {
    if (value.find(bad) != npos) return bad;
  }
  if (FindNoCase(value, "<script") != npos) return "<script";
  return std::nullopt;
}

struct Edit {
  std::string_view label;
  const std::string* value;
  bool number;
};

}  // namespace

std::optional<std::string> DefaultMessage(RuleType type, const std::string* field) {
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
  if (form->type == type) return;
  form->type = type;
  if (auto message = DefaultMessage(type, field)) form->message = *message;
}

void SuggestRule(std::string_view field_view, RuleForm* form) {
  const std::string field(field_view);
  const std::string name = Lower(field);
  if (ContainsAny(name, {"email", "e-mail", "e_mail"})) {
    SelectRuleType(RuleType::kEmail, &field, form);
    form->message = "Please enter a valid email address.";
  } else if (ContainsAny(name, {"zip"})) {
    SelectRuleType(RuleType::kNumberSequence, &field, form);
    SetSequence(form, "Please enter a valid zip code.", "5", "9", "-");
  } else if (ContainsAny(name, {"fax", "phone"})) {
    SelectRuleType(RuleType::kNumberSequence, &field, form);
    SetSequence(form, "Please enter a valid phone number with area code.", "10", "10", " ()-+");
  } else if (ContainsAny(name, {"date"})) {
    SelectRuleType(RuleType::kNumberSequence, &field, form);
    SetSequence(form, "Please enter a date in the format dd/mm/yy.", "6", "6", "-/");
  } else if (ContainsAny(name, {"num", "quant", "qty", "age", "price"})) {
    SelectRuleType(RuleType::kNumberValue, &field, form);
    form->message = "Field \"" + field + "\" must contain a valid number.";
  } else {
    SelectRuleType(RuleType::kFilledIn, &field, form);
    form->message = "Field \"" + field + "\" must be filled in.";
  }
}

void ApplyPreset(Preset preset, const std::string* field, RuleForm* form) {
  SelectRuleType(RuleType::kNumberSequence, field, form);
  switch (preset) {
    case Preset::kPhone:
      SetSequence(form, "Please enter a valid phone number with area code.", "10", "10", " ()-+");
      break;
    case Preset::kZip:
      SetSequence(form, "Please enter a valid zip code.", "5", "9", "-");
      break;
    case Preset::kDate:
      SetSequence(form, "Please enter a date in the format dd/mm/yy.", "6", "6", "-/");
      break;
  }
}

AddResult AddRule(std::string_view field, const RuleForm& form, RuleList* rules) {
  for (char special : {'.', '\'', ' '}) {
    if (field.find(special) != npos) {
      return {AddResult::kRefused, 0,
              "You cannot validate this field because the field name contains a special "
              "character (such as a space, apostrophe or period). You must edit your HTML file "
              "and change the field name first."};
    }
  }
  const std::string name(field);
  if (auto bad = Uncarriable(field)) {
    return {AddResult::kRefused, 0,
            "The field name \"" + name + "\" contains " + std::string(*bad) +
                ", which Skelvane cannot store with the rule. You must edit your HTML file "
                "and change the field name first."};
  }

  std::vector<Edit> edits;
  switch (form.type) {
    case RuleType::kFilledIn:
      edits = {{"minimum number of characters", &form.min, true},
               {"maximum number of characters", &form.max, true}};
      break;
    case RuleType::kEmail:
      break;
    case RuleType::kNumberSequence:
      edits = {{"minimum number of digits", &form.seq_min, true},
               {"maximum number of digits", &form.seq_max, true},
               {"punctuation characters", &form.punct, false}};
      break;
    case RuleType::kNumberValue:
      edits = {{"minimum value", &form.num_min, true}, {"maximum value", &form.num_max, true}};
      break;
  }
  edits.push_back({"error message", &form.message, false});
  for (const Edit& edit : edits) {
    if (auto bad = Uncarriable(*edit.value)) {
      std::string what = *bad == "a line break" ? std::string(*bad) : "\"" + std::string(*bad) + "\"";
      return {AddResult::kRefused, 0,
              "The " + std::string(edit.label) + " cannot contain " + what +
                  ": Skelvane stores the rule in the page, where it would break the page. "
                  "Please change it."};
    }
    if (edit.number && !IsPlainNumber(*edit.value)) {
      return {AddResult::kRefused, 0,
              "The " + std::string(edit.label) + " must be a number, such as 0 or 10."};
    }
  }

  RuleParams params;
  params.blank_ok = form.blank_ok;
  params.message = form.message;
  switch (form.type) {
    case RuleType::kFilledIn: params.min = form.min; params.max = form.max; break;
    case RuleType::kEmail: break;
    case RuleType::kNumberSequence:
      params.min = form.seq_min;
      params.max = form.seq_max;
      params.punct = form.punct;
      break;
    case RuleType::kNumberValue: params.min = form.num_min; params.max = form.num_max; break;
  }
  std::string rule = BuildRuleString(form.type, field, params);
  std::string display = MadeRuleDisplayText(field, form.type);
  if (auto at = rules->Find(field)) {
    rules->Replace(*at, std::move(rule), std::move(display));
    return {AddResult::kReplaced, *at,
            "Validation settings for field \"" + name + "\" have been updated."};
  }
  rules->Append(std::move(rule), std::move(display));
  return {AddResult::kAppended, rules->size() - 1, ""};
}

std::optional<size_t> RemoveRule(size_t i, RuleList* rules) {
  if (i >= rules->size()) return std::nullopt;
  rules->Remove(i);
  if (rules->empty()) return std::nullopt;
  return i < rules->size() ? i : i - 1;
}

}  // namespace skelvane
