// The wizard's real window on a real display (run it under xvfb-run): a
// generated page is picked with Select, the file dialog and the
// multiple-forms dialog are answered as a user would, Continue builds the
// updated page, and page 3 saves it with Save As, copies it with Copy All
// and saves it again after an edit. A 5 ms timer measures how long the
// event loop stood still, that is how long the window could not repaint or
// take a click.
//
//   skelvane_gui_bench [MEGABYTES]     (default 20)
//
// Only the public window and the real desktop are used, so that the same
// source measures every version of the wizard.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "app/tform1.h"
#include "app/tform5.h"
#include "bench/page_gen.h"
#include "desktop/qt_desktop.h"
#include "ui_tform1.h"

namespace {

// Records the longest stretch between two ticks while a phase runs.
class StallMeter : public QObject {
 public:
  StallMeter() {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (measuring_) longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
    timer_.start();
  }
  void Begin() {
    measuring_ = true;
    longest_ = 0;
    last_ = clock_.nsecsElapsed();
    begun_ = last_;
  }
  // Milliseconds since Begin.
  double Elapsed() const { return (clock_.nsecsElapsed() - begun_) / 1e6; }
  double Longest() const { return longest_ / 1e6; }

 private:
  QElapsedTimer clock_;
  QTimer timer_;
  bool measuring_ = false;
  qint64 last_ = 0;
  qint64 begun_ = 0;
  qint64 longest_ = 0;
};

// Runs the event loop until `done` holds, checking every 2 ms. The loop
// sleeps between events as the program's own loop does; spinning on
// processEvents would take a core from the worker thread.
bool WaitFor(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer check;
  bool held = done();
  QObject::connect(&check, &QTimer::timeout, [&] {
    held = done();
    if (held || clock.elapsed() > timeout_ms) loop.quit();
  });
  if (!held) {
    check.start(2);
    loop.exec();
  }
  return held;
}

void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20;
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTemporaryDir work;
  const QString program = work.filePath(QStringLiteral("program"));
  const QString profile = work.filePath(QStringLiteral("profile"));
  QDir().mkpath(program);
  QDir().mkpath(profile);
  QFile::copy(QStringLiteral(SKELVANE_TEMPLATE), program + QStringLiteral("/skmodel.txt"));
  qputenv("SKELVANE_PROFILE_DIR", profile.toUtf8());
  std::ofstream(profile.toStdString() + "/skelvane.ini")
      << "[Settings]\nmain dir=" << program.toStdString() << "/\nsk_id=12864\n";

  const std::string page_path = work.filePath(QStringLiteral("page.htm")).toStdString();
  const std::string page =
      skelvane::bench::MakePage(skelvane::bench::PageKind::kOrdinary, megabytes * 1024 * 1024);
  std::ofstream(page_path, std::ios::binary) << page;

  StallMeter meter;
  int forms_asked = 0;
  QString save_to;     // the name the save dialog is given
  int messages = 0;    // message boxes answered
  double message_ms = 0;  // when the last one showed, since the meter began
  // Answers the modal windows as the user would: the open dialog with the
  // page, the save dialog with save_to, the multiple-forms dialog with
  // Continue, a message with OK.
  QTimer answer;
  QPointer<QFileDialog> answered;
  QPointer<QFileDialog> seen;
  QElapsedTimer seen_for;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      if (files == answered) return;  // its OK is on the way
      // The dialog lists its folder on a thread of its own and may set its
      // name once the list is in; answer it when it has settled.
      if (files != seen) {
        seen = files;
        seen_for.restart();
        return;
      }
      if (seen_for.elapsed() < 300) return;
      answered = files;
      const bool save = files->acceptMode() == QFileDialog::AcceptSave;
      // Outside this tick: a question the dialog asks in accept() is
      // answered by a later tick, which this one would block.
      QTimer::singleShot(0, files, [&, files, name = save ? save_to : QString::fromStdString(page_path)] {
        // Typed, as a user does: selectFile leaves a focused name alone.
        if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
          edit->setText(name);
        } else {
          files->selectFile(name);
        }
        meter.Begin();
        QMetaObject::invokeMethod(files, "accept");
      });
    } else if (auto* box = qobject_cast<QMessageBox*>(modal);
               box != nullptr && qobject_cast<QFileDialog*>(box->parentWidget()) != nullptr) {
      std::fprintf(stderr, "file dialog asks: %s\n", qPrintable(box->text()));
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      message_ms = meter.Elapsed();
      ++messages;
      std::fprintf(stderr, "message: %s\n", qPrintable(box->text().left(160)));
      box->accept();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      if (auto* go = dialog->findChild<QPushButton*>(QStringLiteral("Button1"))) {
        ++forms_asked;
        go->click();
      }
    }
  });
  answer.start(20);

  skelvane::QtDesktop real;
  skelvane::TForm5 dialog(real.desktop().modal);
  skelvane::TForm1 window("", &dialog, real.desktop());
  Ui::TForm1* ui = window.ui();
  window.show();
  Settle(500);

  std::printf("page: %zu bytes (ordinary, %lu MB)\n", page.size(), megabytes);
  // Load: from the file dialog's OK to the fields shown and Select back on.
  QTimer::singleShot(0, ui->ButtonSelectForm, &QPushButton::click);
  const bool loaded = WaitFor([&] {
    return ui->ComboBox1->count() > 0 && ui->ButtonSelectForm->isEnabled() &&
           QApplication::activeModalWidget() == nullptr;
  }, 120000);
  const double load_ms = meter.Elapsed();
  Settle(1000);  // whatever the window still does after showing the fields
  std::printf("load:  %s in %.0f ms (%d form question), longest event-loop stall %.0f ms\n",
              loaded ? "fields shown" : "NOT LOADED", load_ms, forms_asked, meter.Longest());

  QTimer::singleShot(0, ui->ButtonNext, &QPushButton::click);
  WaitFor([&] { return ui->PageControl1->currentWidget() == ui->TabSheet2; }, 10000);
  Settle(200);

  // Build: from Continue on page 2 to the updated page shown and Back on.
  meter.Begin();
  QTimer::singleShot(0, ui->ButtonNext, &QPushButton::click);
  const bool built = WaitFor([&] {
    return ui->PageControl1->currentWidget() == ui->TabSheet5 &&
           !ui->RichEdit1->document()->isEmpty() && ui->ButtonBack->isEnabled();
  }, 120000);
  const double build_ms = meter.Elapsed();
  Settle(1000);
  std::printf("build: %s in %.0f ms, longest event-loop stall %.0f ms\n",
              built ? "page shown" : "NOT BUILT", build_ms, meter.Longest());

  // Page 3's buttons: from the save dialog's OK, or from the click on Copy
  // All, to the message that says it is done.
  auto page3 = [&](const char* what, QPushButton* button, const QString& file) {
    save_to = file;
    const int before = messages;
    if (file.isEmpty()) meter.Begin();
    QTimer::singleShot(0, button, &QPushButton::click);
    const bool done = WaitFor([&] {
      return messages > before && QApplication::activeModalWidget() == nullptr &&
             button->isEnabled();
    }, 120000);
    const double done_ms = message_ms;
    Settle(1000);
    std::printf("%s %s in %.0f ms, longest event-loop stall %.0f ms\n", what,
                done ? "done" : "NOT DONE", done_ms, meter.Longest());
    return done;
  };
  const bool saved = page3("save as:       ", ui->Button4, work.filePath(QStringLiteral("saved.htm")));
  const bool copied = page3("copy all:      ", ui->Button3, QString());
  QTextCursor(ui->RichEdit1->document()).insertText(QStringLiteral("<!-- edited -->"));
  const bool edited = page3("save as edited:", ui->Button4, work.filePath(QStringLiteral("edited.htm")));
  window.close();
  return loaded && built && saved && copied && edited ? 0 : 1;
}
