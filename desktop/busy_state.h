// A window's look while a step runs away from it: the busy cursor, some
// controls off, and after a moment a notice and a bar saying what runs.
// A short step passes without the notice flashing up; a long one says
// what the window waits for.
//
// Example: with controls {Select, Continue, Back} where Back is off,
//   Begin("Loading the page...")  all three off, busy cursor, and after
//                                 `notice_ms` the label and a moving bar
//   End()                         Select and Continue on, Back off again,
//                                 label and bar hidden, usual cursor
#pragma once

#include <QString>
#include <QTimer>
#include <optional>
#include <vector>

#include "desktop/wait_cursor.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace skelvane {

class BusyState {
 public:
  // The widgets must outlive this object. `label` and `bar` are shown only
  // by the notice; whoever lays them out keeps them hidden until then.
  BusyState(std::vector<QWidget*> controls, QLabel* label, QProgressBar* bar, int notice_ms);
  BusyState(const BusyState&) = delete;
  BusyState& operator=(const BusyState&) = delete;

  // Remembers which controls are on and turns them all off; `what` goes in
  // the label. Not nested.
  void Begin(const QString& what);
  // Each control as the last Begin found it; the notice goes. Ending again
  // changes nothing more.
  void End();
  // Between Begin and End.
  bool active() const { return active_; }

  // A later phase of the same step names itself.
  void Say(const QString& what);
  // The bar shows `done` of `total` instead of moving; total 0 is full.
  void ShowProgress(qsizetype done, qsizetype total);

  // While the user answers a question the step asks, the window waits for
  // the user, not for the step: the usual pointer and no notice. Then the
  // busy cursor again, and the notice after `notice_ms` if the step goes on.
  void Pause();
  void Resume();

 private:
  std::vector<QWidget*> controls_;
  std::vector<bool> were_on_;
  QLabel* label_;
  QProgressBar* bar_;
  QTimer notice_;
  std::optional<WaitCursor> cursor_;
  bool active_ = false;
};

}  // namespace skelvane
