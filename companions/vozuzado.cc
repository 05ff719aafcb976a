// vozuzado.exe: shows a page (a file or a web address) in the user's
// browser, so that an updated page can be tried out.
#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include "companions/browser_open.h"

namespace {

constexpr char kName[] = "vozuzado.exe";

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString target = skelvane::JoinedArguments(QApplication::arguments().mid(1));
  if (target.isEmpty()) {
    skelvane::Report(kName, QStringLiteral("No page to show. Usage: vozuzado.exe PAGE-OR-ADDRESS"));
    return 2;
  }
  QString open = target;
  if (!target.contains(QLatin1String("://"))) {
    const QFileInfo page(target);
    if (!page.isFile()) {
      skelvane::Report(kName, QStringLiteral("The page %1 does not exist.").arg(target));
      return 1;
    }
    open = QUrl::fromLocalFile(page.absoluteFilePath()).toString(QUrl::FullyEncoded);
  }
  const QString trouble =
      skelvane::BrowserTrouble(skelvane::OpenInBrowser(open), QStringLiteral("show"), target);
  if (!trouble.isEmpty()) {
    skelvane::Report(kName, trouble);
    return 1;
  }
  return 0;
}
