// Runs the wizard's test classes in one process, one QApplication. Test
// functions named on the command line run in the classes that have them.
#include <memory>
#include <vector>

#include "tests/wizard/wizard_fixture.h"

namespace skelvane {
std::unique_ptr<QObject> MakeWizardTest();
std::unique_ptr<QObject> MakeResultPageTest();
std::unique_ptr<QObject> MakeConventionsTest();
std::unique_ptr<QObject> MakeTryOfflineTest();
}  // namespace skelvane

namespace {

bool HasAll(const QObject& test, const QStringList& functions) {
  for (const QString& function : functions) {
    const QByteArray name = function.section(QLatin1Char(':'), 0, 0).toLatin1() + "()";
    if (test.metaObject()->indexOfMethod(name.constData()) < 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // SKELVANE_SHOTS_PALETTE=dark takes the pictures on a dark palette.
  if (qgetenv("SKELVANE_SHOTS_PALETTE") == "dark") QApplication::setPalette(skelvane::DarkPalette());
  QStringList functions;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg = argv[i];
    if (arg == "-o" || arg == "-maxwarnings") {
      ++i;  // and its value
    } else if (!arg.startsWith('-')) {
      functions << QString::fromLocal8Bit(arg);
    }
  }
  int failed = 0;
  for (auto make : {skelvane::MakeWizardTest, skelvane::MakeResultPageTest,
                    skelvane::MakeConventionsTest, skelvane::MakeTryOfflineTest}) {
    const std::unique_ptr<QObject> test = make();
    if (HasAll(*test, functions)) failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
  }
  return failed;
}
