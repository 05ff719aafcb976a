// The window toolkit's modal and outside pieces behind small interfaces, so
// that the wizard runs headless in tests with recording fakes. The real
// ones are in qt_desktop.h.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QUrl;
class QWidget;

namespace skelvane {

// Message boxes: the message caption, no icon. A box whose owner is not
// on the screen yet stands in the middle of the screen.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // One OK button.
  virtual void Show(QWidget* owner, const QString& text) = 0;
  // Two buttons; true only when the user chose `yes`. `no` is the default
  // and what Esc or closing the box answers, so a stray key loses nothing.
  virtual bool Ask(QWidget* owner, const QString& text, const QString& yes, const QString& no) = 0;
};

// What the save dialog opens with (see SaveOfferFor in app/page_files.h).
struct SaveOffer {
  QString folder;
  QString name;    // filled in
  QString suffix;  // what a name typed without an extension gets, "php"
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The page to open, or nothing when the user cancels.
  virtual std::optional<QString> OpenPage(QWidget* owner, const QString& start_folder) = 0;
  // Where to save the updated page, or nothing when the user cancels.
  virtual std::optional<QString> SavePage(QWidget* owner, const SaveOffer& offer) = 0;
};

// Starts a program with an argument list and no shell; does not wait.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  virtual bool Start(const QString& program, const QStringList& arguments) = 0;
};

// Where a help request goes: the help file and the name of the window the
// topic opens in ("proc1" small beside the wizard, "main" large).
struct HelpTarget {
  QString file;
  QString window;
  friend bool operator==(const HelpTarget&, const HelpTarget&) = default;
};

class HelpSystem {
 public:
  virtual ~HelpSystem() = default;
  // The contents with a search over all topics.
  virtual void ShowContents(const HelpTarget& target) = 0;
  // The topic with this context number.
  virtual void ShowContext(const HelpTarget& target, int context) = 0;
  // Where a link that leaves the help file goes (a web address in a topic);
  // the topic stays. Without one such a link does nothing.
  virtual void OnExternalLink(std::function<void(const QUrl&)> open) = 0;
};

// Runs a modal dialog until it closes.
class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  virtual void Run(QDialog* dialog) = 0;
};

struct Desktop {
  MessageBoxes* messages;
  FileDialogs* files;
  ProgramStarter* programs;
  ModalRunner* modal;
  HelpSystem* help;
};

inline constexpr char kMessageCaption[] = "Rur Udov Ezidarevi zir Aruduzero by Skelvane";
inline constexpr char kPageFilter[] = "HTML Files (*.htm* *.php *.asp)";

}  // namespace skelvane
