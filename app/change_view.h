// Page 3's list of changes and the marks in the result box: the entries of
// change_summary.h in the list, every changed span washed in the box, and
// the box opened at the rewritten form tag. Choosing an entry scrolls the
// box to its first change and selects it; choosing it again goes on to its
// next change. Positions are the box's (see BoxPositions in text_codec.h).
#pragma once

#include <QObject>
#include <vector>

#include "desktop/text_codec.h"
#include "output/change_summary.h"
#include "output/page_change.h"

class QListWidget;
class QPlainTextEdit;

namespace skelvane {

class ChangeView : public QObject {
  Q_OBJECT

 public:
  ChangeView(QListWidget* list, QPlainTextEdit* box, QObject* parent);

  // Forgets the changes and empties the list; the box keeps its text.
  void Clear();
  // The box holds the updated page: lists `changes`, whose result ranges
  // stand at spans[i] in the box.
  void Show(std::vector<PageChange> changes, std::vector<BoxSpan> spans);

  const std::vector<PageChange>& changes() const { return changes_; }
  const std::vector<ChangeEntry>& entries() const { return entries_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Choose(int row);
  // Scrolls the box to a change and, with `select`, selects it.
  void SelectInBox(size_t change, bool select);
  // With `removal_at` >= 0, the line of a chosen removal is marked too.
  void Highlight(int removal_at);

  QListWidget* list_;
  QWidget* viewport_;  // the list's
  QPlainTextEdit* box_;
  std::vector<PageChange> changes_;
  std::vector<BoxSpan> spans_;  // per change
  std::vector<ChangeEntry> entries_;
  std::vector<size_t> shown_;      // per entry: the member shown last
  int last_row_ = -1;              // the entry chosen last
  bool press_on_current_ = false;  // the mouse went down on the current entry
};

}  // namespace skelvane
