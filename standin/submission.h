// What the processor would receive from one submission of the form, and
// what in it the author should look at: the account and form number of the
// hidden field, and plain warnings.
//
//   ReadSubmission("POST", "application/x-www-form-urlencoded",
//                  ReadUrlEncoded("skelvane=12864-1&email=ann%40example&qty=0"),
//                  checks)   with checks.rules {"email^1^0^Bad address",
//                            "qty^3^1^9^0^m", "zip^2^5^5^^0^m"}
//   -> account_id "12864" (accepted), form_number "1" (accepted), the
//      three fields in order; warnings: kValidationBypassed for email
//      ("ann@example" has one label after "@") and for qty (0 is below 1),
//      kRuleFieldNotSent for zip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin/form_body.h"
#include "standin/page_checks.h"

namespace skelvane {

struct SubmissionWarning {
  enum Kind {
    kNoAccountField,        // no hidden field "skelvane" was sent
    kSeveralAccountFields,  // it was sent more than once; the first counts
    kAccountRefused,        // its account ID is not 12864 to 99999
    kFormNumberRefused,     // its form number is not 1 to 10
    kSentWithGet,           // the fields came in the address
    kRuleFieldNotSent,      // a rule's field was not sent, so it checks nothing
    kValidationBypassed,    // a value its page's script would have refused
  };
  Kind kind;
  std::string field;  // the rule warnings' field name; else ""
  std::string text;   // in plain words; names and values are bytes as sent
};

// The kind as the JSON lines name it: "no-account-field",
// "several-account-fields", "account-refused", "form-number-refused",
// "sent-with-get", "rule-field-not-sent", "validation-bypassed".
[[nodiscard]] std::string_view WarningKindName(SubmissionWarning::Kind kind);

struct Submission {
  std::string method;    // "POST", "GET"
  std::string encoding;  // kUrlEncodedType or kMultipartType (a GET's query is the former)
  std::vector<SentField> fields;  // in the order sent
  bool has_account_field = false;
  // The first account field's value "ACCOUNT-FORMNUMBER" split at its first
  // "-"; without one, all of it is the account ID.
  std::string account_id;
  std::string form_number;
  bool account_accepted = false;      // digits only, kFirstAccountId to kLastAccountId
  bool form_number_accepted = false;  // digits only, kFirstFormNumber to kLastFormNumber
  std::vector<SubmissionWarning> warnings;  // in the order of the kinds, rules in page order
};

// The submission of `fields`, checked against the page's rules as its
// script checks them (standin/rule_check.h): a value is decoded in the
// page's character set, its CRLFs read as the LF the field held (browsers
// send a text area's line ends as CRLF); a file field holds
// "C:\fakepath\" and its name, or "" when none was chosen, as the browser
// shows it to the script. A name in first_value_names is checked on its
// first value ("" when none was sent); any other on each value sent, and
// a rule whose field was not sent at all gets kRuleFieldNotSent. Each rule
// that some value fails gets one kValidationBypassed, naming the first.
[[nodiscard]] Submission ReadSubmission(std::string method, std::string encoding,
                                        std::vector<SentField> fields, const PageChecks& page);

}  // namespace skelvane
