#include "desktop/qt_desktop.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>

#include "desktop/help_windows.h"

namespace skelvane {
namespace {

class QtMessageBoxes : public MessageBoxes {
 public:
  void Show(QWidget* owner, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), text,
                    QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
};

class QtFileDialogs : public FileDialogs {
 public:
  std::optional<QString> OpenPage(QWidget* owner, const QString& start_folder) override {
    QString file = QFileDialog::getOpenFileName(owner, QString(), start_folder,
                                                QString::fromUtf8(kPageFilter));
    if (file.isEmpty()) return std::nullopt;
    return file;
  }
  std::optional<QString> SavePage(QWidget* owner) override {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromUtf8(kPageFilter));
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    // Replacing a file is what Save As is for; the write itself is atomic.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return dialog.selectedFiles().first();
  }
};

class QtProgramStarter : public ProgramStarter {
 public:
  bool Start(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }
};

class QtModalRunner : public ModalRunner {
 public:
  void Run(QDialog* dialog) override { dialog->exec(); }
};

}  // namespace

struct QtDesktop::Parts {
  QtMessageBoxes messages;
  QtFileDialogs files;
  QtProgramStarter programs;
  QtModalRunner modal;
  HelpWindows help{&messages};
};

QtDesktop::QtDesktop() : parts_(std::make_unique<Parts>()) {}

QtDesktop::~QtDesktop() = default;

Desktop QtDesktop::desktop() const {
  return Desktop{&parts_->messages, &parts_->files, &parts_->programs, &parts_->modal,
                 &parts_->help};
}

}  // namespace skelvane
