#include "desktop/qt_desktop.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "desktop/help_windows.h"

namespace skelvane {
namespace {

// A box owned by a window that is not shown yet would open at that
// window's unset place, the screen's corner; without an owner Qt centres it
// on the screen.
QWidget* ShownOwner(QWidget* owner) { return owner != nullptr && owner->isVisible() ? owner : nullptr; }

class QtMessageBoxes : public MessageBoxes {
 public:
  void Show(QWidget* owner, const QString& text) override {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), text,
                    QMessageBox::Ok, ShownOwner(owner));
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }
  bool Ask(QWidget* owner, const QString& text, const QString& yes, const QString& no) override {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kMessageCaption), text,
                    QMessageBox::NoButton, ShownOwner(owner));
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes_button = box.addButton(yes, QMessageBox::AcceptRole);
    QPushButton* no_button = box.addButton(no, QMessageBox::RejectRole);
    box.setDefaultButton(no_button);
    box.setEscapeButton(no_button);
    box.exec();
    return box.clickedButton() == yes_button;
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
  std::optional<QString> SavePage(QWidget* owner, const SaveOffer& offer) override {
    const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(owner, offer);
    // The name offered is the page's own, so replacing a file is confirmed.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
      return std::nullopt;
    }
    return dialog->selectedFiles().first();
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

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const SaveOffer& offer) {
  // QFileDialog takes the desktop's own dialog where the platform offers one.
  auto dialog = std::make_unique<QFileDialog>(owner);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // The filter before the name: a filter set later makes Qt's own dialog
  // swap the name's extension for the filter's first, and "kontakt.php"
  // became "kontakt.htm*".
  dialog->setNameFilter(QString::fromUtf8(kPageFilter));
  dialog->setDefaultSuffix(offer.suffix);
  dialog->setDirectory(offer.folder);
  dialog->selectFile(offer.name);
  return dialog;
}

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
