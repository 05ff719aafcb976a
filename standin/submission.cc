/*
 * Builds a Submission in three passes, which fix the order of its warnings: the account field,
 * then the GET warning, then the page's rules. AccountWarnings reads the first non-file field
 * named kAccountFieldName and splits it at its first "-". RuleWarnings runs each rule's RuleCheck
 * on what ScriptSees says the page script would have read, and collects missing-field warnings
 * ahead of bypass warnings. WarningKindName gives each kind the name the JSON lines use.
 */
#include "standin/submission.h"

#include <algorithm>
#include <optional>

#include "output/form_tag_rewrite.h"
#include "output/processor_account.h"
#include "page/bytes.h"
#include "standin/page_charset.h"
#include "standin/rule_check.h"

namespace skelvane {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Digits only, at most nine, and within lo..hi.
bool NumberWithin(std::string_view text, int lo, int hi) {
  // Nine digits at most keeps the sum within int, since 999999999 is below 2^31. "0012864" reads
  // as 12864.
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), IsDigit)) {
    return false;
  }
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value >= lo && value <= hi;
}

// The value the page's script sees in the field that sent `field`.
std::u16string ScriptSees(const SentField& field, std::string_view charset) {
  if (field.is_file) {
    // No file chosen gives "". Otherwise the decoded file name follows "C:\fakepath\".
    return field.filename.empty() ? u"" : u"C:\\fakepath\\" + DecodeText(field.filename, charset);
  }
  std::u16string text = DecodeText(field.value, charset);
  std::u16string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR is dropped only when an LF follows, so "a\r\nb" becomes "a\nb" while a lone CR stays.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    lf += text[i];
  }
  return lf;
}

std::string Shown(const SentField& field) {
  return field.is_file ? (field.filename.empty() ? "no file" : "the file " + Quoted(field.filename))
                       : Quoted(field.value);
}

void AccountWarnings(Submission* s) {
  using W = SubmissionWarning;
  const SentField* account = nullptr;
  size_t count = 0;
  for (const SentField& field : s->fields) {
    // File fields of that name are neither counted nor used as the account.
    if (field.name != kAccountFieldName || field.is_file) continue;
    if (!account) account = &field;
    ++count;
  }
  const std::string name = Quoted(kAccountFieldName);
  if (!account) {
    s->warnings.push_back({W::kNoAccountField, "",
                           "The form sent no hidden field " + name +
                               ": the processor would not know whose form this is. Build the "
                               "page again to put the field back."});
    return;
  }
  s->has_account_field = true;
  const std::string_view value = account->value;
  const size_t dash = value.find('-');
  // Without a dash, substr(0, npos) takes the whole value and form_number stays "", which
  // NumberWithin refuses. "12864-1-2" yields the form number "1-2", also refused.
  s->account_id = std::string(value.substr(0, dash));
  if (dash != npos) s->form_number = std::string(value.substr(dash + 1));
  s->account_accepted = NumberWithin(s->account_id, kFirstAccountId, kLastAccountId);
  s->form_number_accepted = NumberWithin(s->form_number, kFirstFormNumber, kLastFormNumber);
  if (count > 1) {
    s->warnings.push_back({W::kSeveralAccountFields, "",
                           "The form sent the hidden field " + name + " " +
                               std::to_string(count) + " times; shown is the first."});
  }
  if (!s->account_accepted) {
    s->warnings.push_back({W::kAccountRefused, "",
                           "The account ID " + Quoted(s->account_id) +
                               " is not one the processor accepts: it takes " +
                               std::to_string(kFirstAccountId) + " to " +
                               std::to_string(kLastAccountId) + "."});
  }
  const std::string numbers =
      std::to_string(kFirstFormNumber) + " to " + std::to_string(kLastFormNumber);
  if (dash == npos) {
    s->warnings.push_back({W::kFormNumberRefused, "",
                           "The hidden field " + name + " holds no form number: the processor "
                           "takes the account ID, \"-\" and a form number from " + numbers + "."});
  } else if (!s->form_number_accepted) {
    s->warnings.push_back({W::kFormNumberRefused, "",
                           "The form number " + Quoted(s->form_number) +
                               " is not one the processor accepts: it takes " + numbers + "."});
  }
}

void RuleWarnings(const PageChecks& page, Submission* s) {
  using W = SubmissionWarning;
  // Views into page.rules through RuleCheck::field, valid for the whole loop; they ensure one
  // missing warning per field name.
  std::vector<std::string_view> told_missing;
  // Kept apart so every kRuleFieldNotSent precedes every kValidationBypassed, whatever the rules'
  // order.
  std::vector<SubmissionWarning> missing, bypassed;
  for (const std::string& rule : page.rules) {
    const std::optional<RuleCheck> check = RuleCheck::For(rule, page.charset);
    if (!check) continue;
    const std::string_view name = check->field();
    std::vector<const SentField*> sent;
    for (const SentField& field : s->fields) {
      if (field.name == name) sent.push_back(&field);
    }
    const bool first_only = std::find(page.first_value_names.begin(),
                                      page.first_value_names.end(),
                                      name) != page.first_value_names.end();
    const SentField* failing = nullptr;
    bool failed = false;
    if (first_only) {
      // A first-value field with nothing sent is checked as "", so it fails unless its rule allows
      // blank; it never gets kRuleFieldNotSent.
      failed = !check->Passes(sent.empty() ? u"" : ScriptSees(*sent.front(), page.charset));
      // With nothing sent, failing stays null and the text below says "with nothing ticked".
      if (failed && !sent.empty()) failing = sent.front();
    } else if (sent.empty()) {
      if (std::find(told_missing.begin(), told_missing.end(), name) == told_missing.end()) {
        told_missing.push_back(name);
        missing.push_back({W::kRuleFieldNotSent, std::string(name),
                           "A rule checks the field " + Quoted(name) +
                               ", but the form sent no field of that name: it is missing from "
                               "the form, named otherwise, disabled or outside the form, so the "
                               "rule checks nothing."});
      }
    } else {
      // Stops at the first failing value, so each rule gives at most one warning, naming that
      // value.
      for (const SentField* field : sent) {
        if (!check->Passes(ScriptSees(*field, page.charset))) {
          failing = field;
          failed = true;
          break;
        }
      }
    }
    if (!failed) continue;
    std::string text = Quoted(name) + " was sent " +
                       (failing ? "as " + Shown(*failing) : std::string("with nothing ticked")) +
                       ", which fails its rule (" + std::string(check->row().name) +
                       "), yet the form was sent: the page's check did not run (scripts off, or "
                       "the form sent by other means).";
    if (!check->message().empty()) {
      text += " The page would have said: " + Quoted(check->message());
    }
    bypassed.push_back({W::kValidationBypassed, std::string(name), std::move(text)});
  }
  s->warnings.insert(s->warnings.end(), missing.begin(), missing.end());
  s->warnings.insert(s->warnings.end(), bypassed.begin(), bypassed.end());
}

}  // namespace

std::string_view WarningKindName(SubmissionWarning::Kind kind) {
  switch (kind) {
    case SubmissionWarning::kNoAccountField: return "no-account-field";
    case SubmissionWarning::kSeveralAccountFields: return "several-account-fields";
    case SubmissionWarning::kAccountRefused: return "account-refused";
    case SubmissionWarning::kFormNumberRefused: return "form-number-refused";
    case SubmissionWarning::kSentWithGet: return "sent-with-get";
    case SubmissionWarning::kRuleFieldNotSent: return "rule-field-not-sent";
    case SubmissionWarning::kValidationBypassed: return "validation-bypassed";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

Submission ReadSubmission(std::string method, std::string encoding, std::vector<SentField> fields,
                          const PageChecks& page) {
  Submission s;
  s.method = std::move(method);
  s.encoding = std::move(encoding);
  s.fields = std::move(fields);
  AccountWarnings(&s);
  // Added after the account warnings and before the rule warnings, keeping the kinds in order.
  if (s.method == "GET") {
    s.warnings.push_back({SubmissionWarning::kSentWithGet, "",
                          "The form was sent with GET: its fields travel in the address, which "
                          "browsers' histories and servers' logs keep. Give the form "
                          "method=\"post\"."});
  }
  RuleWarnings(page, &s);
  return s;
}

}  // namespace skelvane
