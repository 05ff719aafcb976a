/*
 * Loads a Qt help file into one QHelpEngineCore and shows its topics in named HelpWindow instances
 * made on demand. Both Show calls run Open first. Open keeps the engine when the same absolute
 * file is already loaded; otherwise it builds a new engine over a collection in the cache folder,
 * deletes the windows that point at the old engine, and registers this file alone. WindowFor then
 * finds or makes the named window, sizes and places it, and passes its external links to the
 * callback set by OnExternalLink.
 */
#include "desktop/help_windows.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QLineEdit>
#include <QStandardPaths>

#include "desktop/help_window.h"
#include "desktop/window_placement.h"

namespace skelvane {
HelpWindows::HelpWindows(MessageBoxes* messages) : messages_(messages) {}

HelpWindows::~HelpWindows() {
  for (auto& window : windows_) delete window.data();
}

bool HelpWindows::Open(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Absolute paths make "help.qch" and "./help.qch" the same file, so repeating a request reuses
  // the engine and its windows.
  if (engine_ && opened_ == absolute) return true;
  if (!QFileInfo(absolute).isFile()) {
    messages_->Show(QApplication::activeWindow(),
                    QStringLiteral("The help file %1 cannot be found. Please reinstall Skelvane.")
                        .arg(absolute));
    return false;
  }
  // The engine keeps its register of help files in a collection of its own.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  QDir().mkpath(cache);
  const QString collection = cache + QStringLiteral("/skelvane-help.qhc");
  // Each window holds the engine's raw pointer, so the windows go before make_unique destroys the
  // old engine; deleting a QPointer that is already null does nothing.
  for (auto& window : windows_) delete window.data();
  windows_.clear();
  engine_ = std::make_unique<QHelpEngineCore>(collection);
  engine_->setReadOnly(false);
  if (!engine_->setupData()) {
    QFile::remove(collection);
    engine_ = std::make_unique<QHelpEngineCore>(collection);
    engine_->setReadOnly(false);
    engine_->setupData();
  }
  // Clearing every earlier registration leaves this file as the only source that
  // documentsForIdentifier searches.
  for (const QString& ns : engine_->registeredDocumentations()) engine_->unregisterDocumentation(ns);
  namespace_ = QHelpEngineCore::namespaceName(absolute);
  if (namespace_.isEmpty() || !engine_->registerDocumentation(absolute)) {
    messages_->Show(QApplication::activeWindow(),
                    QStringLiteral("The help file %1 cannot be read. Please reinstall Skelvane.")
                        .arg(absolute));
    // With engine_ null the early-return check fails next time, so a later call retries instead of
    // using a half-set-up engine.
    engine_.reset();
    return false;
  }
  opened_ = absolute;
  return true;
}

HelpWindow* HelpWindows::WindowFor(const QString& name) {
  // operator[] inserts a null QPointer for an unknown name, and a QPointer also goes null when its
  // window is destroyed; in both cases a new window is built.
  QPointer<HelpWindow>& window = windows_[name];
  if (!window) {
    window = new HelpWindow(engine_.get(), namespace_);
    // Closing only hides the window, so it keeps its place and topic for the next request.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setObjectName(QStringLiteral("HelpWindow_") + name);
    QObject::connect(window->browser(), &HelpBrowser::ExternalLinkClicked, window,
            [this](const QUrl& url) {
              if (open_external_) open_external_(url);
            });
    // "main" is the large window of the tutorial; "proc1" sits beside the wizard.
    const bool large = name == QLatin1String("main");
    window->resize(large ? QSize(900, 700) : QSize(440, 600));
    QWidget* owner = QApplication::activeWindow();
    if (owner != nullptr && !large) {
      window->move(owner->frameGeometry().topRight() + QPoint(8, 0));
      // Beside a wizard near the screen's edge there is no room: it overlaps.
      KeepOnScreen(window, owner);
    } else {
      CentreOn(window, owner);
    }
  }
  return window;
}

HelpWindow* HelpWindows::Window(const QString& name) const {
  return windows_.value(name).data();
}

void HelpWindows::ShowContents(const HelpTarget& target) {
  if (!Open(target.file)) return;
  HelpWindow* window = WindowFor(target.window);
  window->ShowContents();
  window->show();
  window->raise();
  window->search()->setFocus();
}

void HelpWindows::OnExternalLink(std::function<void(const QUrl&)> open) {
  open_external_ = std::move(open);
}

void HelpWindows::ShowContext(const HelpTarget& target, int context) {
  if (!Open(target.file)) return;
  const QList<QHelpLink> links = engine_->documentsForIdentifier(QString::number(context));
  if (links.isEmpty()) {
    messages_->Show(QApplication::activeWindow(),
                    QStringLiteral("Help topic %1 is not in the help file %2.")
                        .arg(context)
                        .arg(target.file));
    return;
  }
  HelpWindow* window = WindowFor(target.window);
  window->ShowTopic(links.first().url);
  window->show();
  window->raise();
}

}  // namespace skelvane
