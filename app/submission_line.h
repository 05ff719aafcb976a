// Page 3's line for each submission that reached Try Offline's stand-in,
// and its warnings for the line's tool tip and accessible description. The
// account, names and values are the page's bytes, shown as decoded in the
// page's character set (standin/page_charset.h).
//
//   14:02:07  POST  account 12864, form 1  3 fields  1 warning
//       tool tip: "email" was sent as "ann@example", which fails its rule ...
//   14:05:10  GET  no account field  2 fields  2 warnings
//       tool tip: the two warnings' texts, one a line
//   14:06:00  POST  account 12864, form 1  2 fields  no warnings
//       tool tip: No warnings.
#pragma once

#include <QString>
#include <QTime>
#include <string_view>

#include "standin/submission.h"

namespace skelvane {

struct SubmissionLine {
  QString text;
  QString warnings;
};

[[nodiscard]] SubmissionLine DescribeSubmission(const Submission& submission,
                                                std::string_view charset, const QTime& at);

}  // namespace skelvane
