// The help engine: topics of a Qt help file (compiled by qhelpgenerator)
// shown in named viewer windows, "proc1" small beside the wizard and "main"
// large.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>

#include "desktop/desktop.h"

class QHelpEngineCore;
class QWidget;

namespace skelvane {

class HelpWindow;

class HelpWindows : public HelpSystem {
 public:
  explicit HelpWindows(MessageBoxes* messages);
  ~HelpWindows() override;

  void ShowContents(const HelpTarget& target) override;
  void ShowContext(const HelpTarget& target, int context) override;
  void OnExternalLink(std::function<void(const QUrl&)> open) override;

  // The window of that name, if it was opened (for tests).
  HelpWindow* Window(const QString& name) const;

 private:
  // Opens the help file; false (after telling the user) when it cannot.
  bool Open(const QString& path);
  HelpWindow* WindowFor(const QString& name);

  MessageBoxes* messages_;
  std::unique_ptr<QHelpEngineCore> engine_;
  QString opened_;  // the help file the engine holds
  QString namespace_;
  QHash<QString, QPointer<HelpWindow>> windows_;
  std::function<void(const QUrl&)> open_external_;
};

}  // namespace skelvane
