#include "rules/validation_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelvane {
namespace {

TEST(SuggestRule, GroupsInOrder) {
  struct Case {
    const char* field;
    RuleType type;
    const char* message;
    const char* seq_min;  // digit-sequence values, or the start values
    const char* seq_max;
    const char* punct;
  } cases[] = {
      {"E-Mail", RuleType::kEmail, "Please enter a valid email address.", "10", "0", " ()-+"},
      {"email_zip", RuleType::kEmail, "Please enter a valid email address.", "10", "0", " ()-+"},
      {"Zipcode", RuleType::kNumberSequence, "Please enter a valid zip code.", "5", "9", "-"},
      {"PhoneNumber", RuleType::kNumberSequence,
       "Please enter a valid phone number with area code.", "10", "10", " ()-+"},
      {"fax", RuleType::kNumberSequence, "Please enter a valid phone number with area code.",
       "10", "10", " ()-+"},
      {"update", RuleType::kNumberSequence, "Please enter a date in the format dd/mm/yy.", "6",
       "6", "-/"},
      {"homepage", RuleType::kFilledIn, "Field \"homepage\" must be filled in.", "10", "0",
       " ()-+"},
      {"Qty", RuleType::kNumberValue, "Field \"Qty\" must contain a valid number.", "10", "0",
       " ()-+"},
      {"Comments", RuleType::kFilledIn, "Field \"Comments\" must be filled in.", "10", "0",
       " ()-+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    RuleForm form;
    form.min = "3";
    SuggestRule(c.field, &form);
    EXPECT_EQ(form.type, c.type);
    EXPECT_EQ(form.message, c.message);
    EXPECT_EQ(form.seq_min, c.seq_min);
    EXPECT_EQ(form.seq_max, c.seq_max);
    EXPECT_EQ(form.punct, c.punct);
    EXPECT_EQ(form.min, "3");  // never touched
  }
}

// "age" is a number only where it begins a word of the name.
TEST(SuggestRule, AgeOnlyAsAWord) {
  const struct {
    const char* field;
    bool number;
  } cases[] = {
      {"age", true},       {"Age", true},        {"your_age", true},   {"customerAge", true},
      {"age2", true},      {"AGE", true},        {"user-age", true},   {"message", false},
      {"homepage", false}, {"language", false},  {"page", false},      {"image", false},
      {"Message", false},  {"usage", false},     {"PAGE", false},      {"stage_name", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    RuleForm form;
    SuggestRule(c.field, &form);
    EXPECT_EQ(form.type == RuleType::kNumberValue, c.number);
  }
}

TEST(RuleTypeSelection, DefaultMessages) {
  const std::string field = "age";
  RuleForm form;
  form.message = "kept";
  SelectRuleType(RuleType::kFilledIn, nullptr, &form);  // already selected: nothing runs
  EXPECT_EQ(form.message, "kept");
  SelectRuleType(RuleType::kNumberSequence, nullptr, &form);
  EXPECT_EQ(form.message, "kept");  // no field: nothing
  SelectRuleType(RuleType::kEmail, nullptr, &form);
  EXPECT_EQ(form.message, "Please enter a valid email address");
  SelectRuleType(RuleType::kNumberValue, &field, &form);
  EXPECT_EQ(form.message, "Field 'age' must contain a valid number.");
  SelectRuleType(RuleType::kNumberSequence, &field, &form);
  EXPECT_EQ(form.message, "The value in field \"age\" is not valid.");
  SelectRuleType(RuleType::kFilledIn, &field, &form);
  EXPECT_EQ(form.message, "Field \"age\" must be filled in.");
}

TEST(ApplyPreset, WorksWithoutAField) {
  RuleForm form;
  ApplyPreset(Preset::kDate, nullptr, &form);
  EXPECT_EQ(form.type, RuleType::kNumberSequence);
  EXPECT_EQ(form.message, "Please enter a date in the format dd/mm/yy.");
  EXPECT_EQ(form.seq_min, "6");
  EXPECT_EQ(form.seq_max, "6");
  EXPECT_EQ(form.punct, "-/");
  ApplyPreset(Preset::kZip, nullptr, &form);
  EXPECT_EQ(form.seq_max, "9");
  EXPECT_EQ(form.punct, "-");
}

TEST(AddRule, AppendsThenReplacesInPlace) {
  RuleList rules;
  RuleForm form;
  form.type = RuleType::kEmail;
  form.message = "Bad";
  AddResult first = AddRule("email", form, &rules);
  EXPECT_EQ(first.kind, AddResult::kAppended);
  EXPECT_EQ(rules.display(), std::vector<std::string>{"email (email address)"});
  EXPECT_EQ(AddRule("lastname", RuleForm{}, &rules).kind, AddResult::kAppended);
  // "name" is not "lastname": a new rule.
  EXPECT_EQ(AddRule("name", RuleForm{}, &rules).kind, AddResult::kAppended);
  form.type = RuleType::kNumberSequence;
  AddResult again = AddRule("email", form, &rules);
  EXPECT_EQ(again.kind, AddResult::kReplaced);
  EXPECT_EQ(again.position, 0u);
  EXPECT_EQ(again.message, "Validation settings for field \"email\" have been updated.");
  EXPECT_EQ(rules.rules()[0], "email^2^10^0^ ()-+^0^Bad");
  EXPECT_EQ(rules.size(), 3u);
}

TEST(AddRule, Refusals) {
  struct Case {
    const char* name;
    std::string field;
    RuleForm form;
    const char* says;  // part of the message
  } cases[] = {
      {"empty name", "", {}, "because it has no name"},
      {"empty name, values that are no numbers", "", {.min = "one"}, "because it has no name"},
      {"blank in name", "first name", {}, "special character"},
      {"full stop", "e.mail", {}, "special character"},
      {"apostrophe", "user's", {}, "special character"},
      {"caret in name", "a^b", {}, "field name"},
      {"script in message", "a", {.message = "x<SCRIPT>"}, "error message"},
      {"end tag in message", "a", {.message = "</b>"}, "error message"},
      {"separator in message", "a", {.message = "a:;b"}, "error message"},
      {"line break in message", "a", {.message = "a\nb"}, "a line break"},
      {"server code in message", "a", {.message = "<?php x ?>"}, "error message cannot contain \"<?\""},
      {"server block in punctuation", "a", {.type = RuleType::kNumberSequence, .punct = "<%"},
       "punctuation characters cannot contain \"<%\""},
      {"NUL in message", "a", {.message = std::string("a\0b", 3)}, "cannot contain a NUL byte"},
      {"NUL in name", std::string("a\0", 2), {}, "contains a NUL byte"},
      {"caret in punctuation", "a", {.type = RuleType::kNumberSequence, .punct = "^"},
       "punctuation"},
      {"minimum not a number", "a", {.min = "one"}, "minimum number of characters must be a number"},
      {"empty maximum", "a", {.max = ""}, "maximum number of characters"},
      {"blank before number", "a", {.type = RuleType::kNumberValue, .num_min = " 5"},
       "minimum value"},
      {"maximum value not a number", "a", {.type = RuleType::kNumberValue, .num_max = "1e5"},
       "maximum value must be a number"},
      {"empty minimum of digits", "a", {.type = RuleType::kNumberSequence, .seq_min = ""},
       "minimum number of digits must be a number"},
      {"maximum of digits not a number", "a",
       {.type = RuleType::kNumberSequence, .seq_max = "ten"},
       "maximum number of digits must be a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RuleList rules;
    AddResult r = AddRule(c.field, c.form, &rules);
    EXPECT_EQ(r.kind, AddResult::kRefused);
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    EXPECT_TRUE(rules.empty());
  }
  // Limits of other types are not looked at, and odd names are fine.
  RuleList rules;
  RuleForm email{.type = RuleType::kEmail, .min = "x", .num_max = "y", .message = "m"};
  EXPECT_EQ(AddRule("items[]", email, &rules).kind, AddResult::kAppended);
  EXPECT_EQ(AddRule("my-field", RuleForm{.num_min = "-1.5"}, &rules).kind, AddResult::kAppended);
  EXPECT_EQ(AddRule("", RuleForm{}, &rules).message, kNamelessFieldMessage);
  EXPECT_EQ(rules.size(), 2u);
}

TEST(AddRule, EachTypeTakesItsOwnEdits) {
  const RuleForm base{.min = "1", .max = "2", .seq_min = "3", .seq_max = "4", .punct = "-",
                      .num_min = "5", .num_max = "6", .blank_ok = true, .message = "m"};
  struct Case {
    RuleType type;
    const char* rule;
  } cases[] = {
      {RuleType::kFilledIn, "a^0^1^2^1^m"},
      {RuleType::kEmail, "a^1^1^m"},
      {RuleType::kNumberSequence, "a^2^3^4^-^1^m"},
      {RuleType::kNumberValue, "a^3^5^6^1^m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    RuleForm form = base;
    form.type = c.type;
    RuleList rules;
    ASSERT_EQ(AddRule("a", form, &rules).kind, AddResult::kAppended);
    EXPECT_EQ(rules.rules()[0], c.rule);
  }
}

TEST(RemoveRule, SelectionAfterwards) {
  auto three = [] {
    RuleList rules;
    for (const char* f : {"a", "b", "c"}) rules.Append(std::string(f) + "^1^0^m", f);
    return rules;
  };
  RuleList last = three();
  EXPECT_EQ(RemoveRule(2, &last), 1u);
  RuleList first = three();
  EXPECT_EQ(RemoveRule(0, &first), 0u);
  EXPECT_EQ(first.display()[0], "b");
  RuleList only;
  only.Append("a^1^0^m", "a");
  EXPECT_EQ(RemoveRule(0, &only), std::nullopt);
  EXPECT_TRUE(only.empty());
}

}  // namespace
}  // namespace skelvane
