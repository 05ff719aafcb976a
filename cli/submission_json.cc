/*
 * Builds the one-line JSON object for a submission by string concatenation. Every name, value,
 * file name and warning text passes through JsonString so its bytes come back exact, while
 * booleans and the file size are written bare.
 */
#include "cli/submission_json.h"

#include "cli/json_text.h"

namespace skelvane {

std::string SubmissionJson(const Submission& s) {
  auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  std::string out = "{\"method\": " + JsonString(s.method) +
                    ", \"encoding\": " + JsonString(s.encoding) + ", \"account\": " +
                    (s.has_account_field ? JsonString(s.account_id) : "null") +
                    ", \"form_number\": " +
                    (s.has_account_field ? JsonString(s.form_number) : "null") +
                    ", \"account_accepted\": " + flag(s.account_accepted) +
                    ", \"form_number_accepted\": " + flag(s.form_number_accepted) +
                    ", \"fields\": [";
  for (size_t i = 0; i < s.fields.size(); ++i) {
    const SentField& field = s.fields[i];
    // The separator goes before every element but the first, so an empty list gives [] and no
    // stray comma.
    if (i > 0) out += ", ";
    out += "{\"name\": " + JsonString(field.name);
    if (field.is_file) {
      out += ", \"file\": " + JsonString(field.filename) + ", \"type\": " +
             JsonString(field.file_type) + ", \"size\": " + std::to_string(field.size);
    } else {
      out += ", \"value\": " + JsonString(field.value);
    }
    out += "}";
  }
  out += "], \"warnings\": [";
  for (size_t i = 0; i < s.warnings.size(); ++i) {
    const SubmissionWarning& warning = s.warnings[i];
    if (i > 0) out += ", ";
    // The kind is written as the name WarningKindName gives it, quoted like any other string.
    out += "{\"kind\": " + JsonString(WarningKindName(warning.kind)) +
           ", \"field\": " + JsonString(warning.field) + ", \"text\": " + JsonString(warning.text) +
           "}";
  }
  return out + "]}";
}

}  // namespace skelvane
