/*
 * Builds one submission's line and the text of its warnings from a Submission. The account, form
 * number and warning texts are page bytes decoded in the page's charset. The method is read as
 * UTF-8. The line's parts are joined with two spaces, and the warnings one a line.
 */
#include "app/submission_line.h"

#include <QStringList>

#include "standin/page_charset.h"

namespace skelvane {
namespace {

QString Counted(size_t count, const QString& one, const QString& many) {
  // Counted(0, …) gives "no fields", Counted(1, …) gives "1 field", and Counted(3, …) gives "3
  // fields".
  if (count == 0) return QStringLiteral("no ") + many;
  return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

}  // namespace

SubmissionLine DescribeSubmission(const Submission& submission, std::string_view charset,
                                  const QTime& at) {
  auto text = [charset](std::string_view bytes) {
    return QString::fromStdU16String(DecodeText(bytes, charset));
  };
  QString account = QStringLiteral("no account field");
  // Without an account field the form number is not shown. With one, an empty form number reads
  // "no form number".
  if (submission.has_account_field) {
    account =
        QStringLiteral("account ") + text(submission.account_id) + QStringLiteral(", ") +
        (submission.form_number.empty() ? QStringLiteral("no form number")
                                        : QStringLiteral("form ") + text(submission.form_number));
  }
  SubmissionLine line;
  line.text = QStringList{at.toString(QStringLiteral("HH:mm:ss")),
                          QString::fromStdString(submission.method), account,
                          Counted(submission.fields.size(), QStringLiteral("field"),
                                  QStringLiteral("fields")),
                          Counted(submission.warnings.size(), QStringLiteral("warning"),
                                  QStringLiteral("warnings"))}
                  .join(QStringLiteral("  "));
  QStringList warnings;
  for (const SubmissionWarning& warning : submission.warnings) warnings << text(warning.text);
  // With no warnings the text is "No warnings.", so the tool tip is never empty.
  line.warnings =
      warnings.isEmpty() ? QStringLiteral("No warnings.") : warnings.join(QLatin1Char('\n'));
  return line;
}

}  // namespace skelvane
