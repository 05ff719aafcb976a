// Skelvane: the wizard that hooks a page's form to the form processor.
#include <QApplication>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "app/tform5.h"
#include "app/wizard_start.h"
#include "desktop/qt_desktop.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string command_line = skelvane::JoinCommandLine(arguments);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Skelvane"));

  skelvane::QtDesktop real;
  const skelvane::Desktop desktop = real.desktop();
  skelvane::TForm5 dialog(desktop.modal);
  skelvane::TForm1 window(command_line, &dialog, desktop);
  if (!window.ShouldRun()) return 0;
  window.show();
  app.exec();
  return 0;
}
