#include "companions/browser_open.h"

#include <QMessageBox>
#include <QProcess>
#include <cstdio>

namespace skelvane {

bool OpenInBrowser(const QString& target) {
  // $BROWSER may list several programs separated by ":"; the first is used.
  const QString browser = qEnvironmentVariable("BROWSER").section(QLatin1Char(':'), 0, 0);
  const QString program = browser.isEmpty() ? QStringLiteral("xdg-open") : browser;
  return QProcess::startDetached(program, {target});
}

void Report(const QString& program, const QString& text) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(text));
  if (qEnvironmentVariableIsSet("SKELVANE_NO_MESSAGE_BOXES")) return;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Skelvane"), text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString JoinedArguments(const QStringList& arguments) { return arguments.join(QLatin1Char(' ')); }

}  // namespace skelvane
