// Skelvane: the wizard that hooks a page's form to the form processor.
#include <QApplication>
#include <string>
#include <vector>

#include "app/tform1.h"
#include "app/wizard_start.h"
#include "desktop/qt_desktop.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::string command_line = skelvane::JoinCommandLine(arguments);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Skelvane"));

  skelvane::QtDesktop real;
  // The window makes its multiple-forms dialog when a page needs it. An
  // embedded start loads its page once the window shows; when that page
  // cannot be used, the window closes and the program ends.
  skelvane::TForm1 window(command_line, nullptr, real.desktop());
  window.show();
  app.exec();
  return 0;
}
