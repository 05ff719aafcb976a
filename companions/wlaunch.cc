// wlaunch.exe: opens the address that a link file holds.
//
//   wlaunch.exe GM4,LINKFILE,SECTION
//
// LINKFILE is a profile file whose SECTION holds the address under "url".
#include <QApplication>

#include "companions/browser_open.h"
#include "platform/profile.h"

namespace {

constexpr char kName[] = "wlaunch.exe";
constexpr char kUsage[] = "Usage: wlaunch.exe GM4,LINKFILE,SECTION";

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString line = skelvane::JoinedArguments(QApplication::arguments().mid(1));
  // The link file may hold commas; the token and the section do not.
  const qsizetype first = line.indexOf(QLatin1Char(','));
  const qsizetype last = line.lastIndexOf(QLatin1Char(','));
  if (first < 0 || last <= first || line.left(first) != QLatin1String("GM4") ||
      last == first + 1 || last + 1 >= line.size()) {
    skelvane::Report(kName, QStringLiteral("Cannot open the link \"%1\". %2").arg(line, kUsage));
    return 2;
  }
  const QString file = line.mid(first + 1, last - first - 1);
  const QString section = line.mid(last + 1);
  const std::string url = skelvane::ReadProfileString(file.toStdString(), section.toStdString(),
                                                      "url", "");
  if (url.empty()) {
    skelvane::Report(kName, QStringLiteral("The link file %1 holds no address in section [%2].")
                                .arg(file, section));
    return 1;
  }
  const QString address = QString::fromStdString(url);
  const QString trouble =
      skelvane::BrowserTrouble(skelvane::OpenInBrowser(address), QStringLiteral("open"), address);
  if (!trouble.isEmpty()) {
    skelvane::Report(kName, trouble);
    return 1;
  }
  return 0;
}
