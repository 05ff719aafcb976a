// The real desktop: QMessageBox, QFileDialog, QProcess, QDialog::exec and
// the help windows of help_windows.h.
#pragma once

#include <memory>

#include "desktop/desktop.h"

class QFileDialog;

namespace skelvane {

// Save As's dialog as it opens, not yet shown; its tests check what the
// real class makes of the offer.
[[nodiscard]] std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner, const SaveOffer& offer);

// Make it after the QApplication, so that its windows are gone before the
// application object is.
class QtDesktop {
 public:
  QtDesktop();
  ~QtDesktop();
  QtDesktop(const QtDesktop&) = delete;
  QtDesktop& operator=(const QtDesktop&) = delete;

  [[nodiscard]] Desktop desktop() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace skelvane
