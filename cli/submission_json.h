// skelvane-cli try's line for each submission: one JSON object on one
// line, every name and value byte for byte (cli/json_text.h).
//
//   {"method": "POST", "encoding": "multipart/form-data", "account": "12864",
//    "form_number": "1", "account_accepted": true, "form_number_accepted": true,
//    "fields": [{"name": "skelvane", "value": "12864-1"},
//               {"name": "cv", "file": "cv.pdf", "type": "application/pdf", "size": 11}],
//    "warnings": [{"kind": "rule-field-not-sent", "field": "zip", "text": "A rule checks ..."}]}
//
// (here wrapped; the line has no line break). Without an account field
// "account" and "form_number" are null; a file field has "file", "type"
// and "size" instead of "value"; a warning that concerns no rule has
// "field" "". The kinds are those of WarningKindName (standin/submission.h).
#pragma once

#include <string>

#include "standin/submission.h"

namespace skelvane {

// The object, without a line end.
[[nodiscard]] std::string SubmissionJson(const Submission& submission);

}  // namespace skelvane
