// Shows the wait cursor for as long as it lives, on every way out. While
// the window keeps taking clicks the busy cursor (a pointer with a busy
// sign) says that work runs without saying that the window is stuck.
#pragma once

#include <QApplication>
#include <QCursor>

namespace skelvane {

class WaitCursor {
 public:
  explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor) {
    QApplication::setOverrideCursor(QCursor(shape));
  }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace skelvane
