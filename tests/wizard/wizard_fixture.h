// What the wizard's tests share: recording fakes of the desktop's modal and
// outside pieces (message boxes, file dialogs, the dialog's loop, program
// starts, help), scratch folders for the profile, the program and the
// pages, and helpers that drive the real widgets as a user would.
#pragma once

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/tform1.h"
#include "app/tform5.h"
#include "desktop/desktop.h"
#include "platform/profile.h"
#include "ui_tform1.h"
#include "ui_tform5.h"

namespace skelvane {

struct FakeMessages : MessageBoxes {
  QStringList shown;
  QStringList asked;
  bool answer = true;  // what Ask answers
  void Show(QWidget*, const QString& text) override { shown << text; }
  bool Ask(QWidget*, const QString& text, const QString& yes, const QString& no) override {
    asked << text + " [" + yes + "|" + no + "]";
    return answer;
  }
};

struct FakeFiles : FileDialogs {
  QStringList to_open;
  QStringList to_save;
  QString start_folder;
  QString suggested;  // the offer's folder and name
  QStringList offers;  // each save dialog's "folder/name .suffix"
  std::optional<QString> OpenPage(QWidget*, const QString& folder) override {
    start_folder = folder;
    if (to_open.isEmpty()) return std::nullopt;
    return to_open.takeFirst();
  }
  std::optional<QString> SavePage(QWidget*, const SaveOffer& offer) override {
    suggested = offer.folder + "/" + offer.name;
    offers << suggested + " ." + offer.suffix;
    if (to_save.isEmpty()) return std::nullopt;
    return to_save.takeFirst();
  }
};

struct FakePrograms : ProgramStarter {
  QList<QPair<QString, QStringList>> started;
  bool starts = true;  // what Start answers
  bool Start(const QString& program, const QStringList& args) override {
    started.append({program, args});
    return starts;
  }
};

struct FakeHelp : HelpSystem {
  QStringList requests;  // "contents FILE" or "CONTEXT FILE"
  std::function<void(const QUrl&)> open_link;  // what the wizard gave OnExternalLink
  void ShowContents(const HelpTarget& target) override {
    requests << "contents " + target.file + ">" + target.window;
  }
  void ShowContext(const HelpTarget& target, int context) override {
    requests << QString::number(context) + " " + target.file + ">" + target.window;
  }
  void OnExternalLink(std::function<void(const QUrl&)> open) override { open_link = std::move(open); }
};

// Shows the dialog without a modal loop and acts on it as the user would.
struct ScriptedModal : ModalRunner {
  std::function<void(TForm5*)> act;
  int runs = 0;
  QStringList seen_tags;
  bool on_window_thread = true;
  void Run(QDialog* dialog) override {
    ++runs;
    on_window_thread = on_window_thread && QThread::currentThread() == qApp->thread();
    auto* form = static_cast<TForm5*>(dialog);
    dialog->show();
    seen_tags = {form->ui()->tag1->toPlainText(), form->ui()->tag2->toPlainText(),
                 form->ui()->tag3->isVisible() ? form->ui()->tag3->toPlainText() : QString()};
    if (act) act(form);
    dialog->hide();
  }
};

// Clicks near the left end, where a check or radio indicator and a label's
// first words are, wherever the widget's stretch has put its middle.
inline void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); }

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

inline QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// With SKELVANE_SHOTS=DIR set, keeps a picture of the window for a person
// to look at.
inline void Snap(QWidget* w, const QString& name) {
  const QByteArray dir = qgetenv("SKELVANE_SHOTS");
  if (!dir.isEmpty()) w->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// A dark palette as a desktop's dark theme gives it, disabled texts dimmed.
inline QPalette DarkPalette() {
  QPalette p;
  const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230), dim(128, 128, 128);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool off = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, off ? dim : text);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, window);
    p.setColor(group, QPalette::Text, off ? dim : text);
    p.setColor(group, QPalette::Button, window);
    p.setColor(group, QPalette::ButtonText, off ? dim : text);
    p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(group, QPalette::HighlightedText, Qt::white);
    p.setColor(group, QPalette::Link, QColor(120, 180, 255));
    p.setColor(group, QPalette::ToolTipBase, base);
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::PlaceholderText, dim);
    p.setColor(group, QPalette::Light, QColor(80, 80, 80));
    p.setColor(group, QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(group, QPalette::Mid, QColor(40, 40, 40));
    p.setColor(group, QPalette::Dark, QColor(25, 25, 25));
    p.setColor(group, QPalette::Shadow, Qt::black);
  }
  return p;
}

class WizardFixture {
 protected:
  std::unique_ptr<QTemporaryDir> profile_;
  std::unique_ptr<QTemporaryDir> program_;
  std::unique_ptr<QTemporaryDir> pages_;
  FakeMessages messages_;
  FakeFiles files_;
  FakePrograms programs_;
  ScriptedModal modal_;
  FakeHelp help_;
  std::unique_ptr<TForm5> dialog_;
  std::unique_ptr<TForm1> window_;

  // For each test's init() and cleanup().
  void Fresh() {
    profile_ = std::make_unique<QTemporaryDir>();
    program_ = std::make_unique<QTemporaryDir>();
    pages_ = std::make_unique<QTemporaryDir>();
    qputenv("SKELVANE_PROFILE_DIR", profile_->path().toUtf8());
    QFile::copy(QStringLiteral(SKELVANE_TEMPLATE), program_->filePath("skmodel.txt"));
    Settings("sk_id=12864\n");
    messages_ = FakeMessages();
    files_ = FakeFiles();
    programs_ = FakePrograms();
    modal_.act = nullptr;
    modal_.runs = 0;
    modal_.on_window_thread = true;
    help_.requests.clear();
  }
  void Done() {
    window_.reset();
    dialog_.reset();
    // No window may outlive its test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }
  }

  Desktop desktop() { return Desktop{&messages_, &files_, &programs_, &modal_, &help_}; }
  QString Page(const QString& name, const QByteArray& bytes) {
    QString path = pages_->filePath(name);
    WriteFile(path, bytes);
    return path;
  }
  void Settings(const QByteArray& extra) {
    WriteFile(profile_->filePath("skelvane.ini"),
              "[Settings]\nmain dir=" + program_->path().toUtf8() + "/\n" + extra);
  }
  // Makes the window and shows it; an embedded start has loaded its page
  // (or closed the window) when this returns.
  TForm1* Start(const QString& command_line = QString()) { return StartBytes(command_line.toStdString()); }
  // The command line's own bytes, for paths that are not UTF-8.
  TForm1* StartBytes(const std::string& command_line) {
    dialog_ = std::make_unique<TForm5>(&modal_);
    window_ = std::make_unique<TForm1>(command_line, dialog_.get(), desktop());
    window_->show();
    WaitIdle();
    // An embedded start that found nothing to work on has closed the window.
    if (window_->isVisible() && !QTest::qWaitForWindowExposed(window_.get())) {
      qWarning("window not exposed");
    }
    return window_.get();
  }
  Ui::TForm1* ui() { return window_->ui(); }
  // Lets the window finish the load, build or write-back it runs.
  void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!window_->Busy(), 20000); }
  // Clicks a control that may start a step, and waits for the step.
  void Press(QWidget* w) {
    Click(w);
    WaitIdle();
  }
  void PickPage(const QString& path) {
    files_.to_open << path;
    Press(ui()->ButtonSelectForm);
  }
  void SelectField(const QString& name) {
    auto items = ui()->ComboBox1->findItems(name, Qt::MatchExactly);
    QVERIFY(!items.isEmpty());
    QRect r = ui()->ComboBox1->visualItemRect(items.first());
    QTest::mouseClick(ui()->ComboBox1->viewport(), Qt::LeftButton, {}, r.center());
  }
  QString Setting(const char* file, const char* key, const char* section = "Settings") {
    return QString::fromStdString(ReadProfileString(
        (profile_->path() + "/" + file).toStdString(), section, key, "<missing>"));
  }
};

}  // namespace skelvane
