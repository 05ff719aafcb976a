#include "app/change_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>

namespace skelvane {
namespace {

// Highlighting more spans than this would slow every repaint of the box.
constexpr qsizetype kMaxHighlights = 2000;

// Changed text keeps the box's own text colour over a light wash of the
// selection colour, on a light palette and on a dark one.
QColor ChangeShade(const QPalette& palette) {
  QColor shade = palette.color(QPalette::Highlight);
  shade.setAlpha(72);
  return shade;
}

}  // namespace

ChangeView::ChangeView(QListWidget* list, QPlainTextEdit* box, QObject* parent)
    : QObject(parent), list_(list), viewport_(list->viewport()), box_(box) {
  // Compact: about five entries show.
  list_->setMaximumHeight(5 * (list_->fontMetrics().height() + 2) + 2 * list_->frameWidth());
  connect(list_, &QListWidget::currentRowChanged, this, &ChangeView::Choose);
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (press_on_current_) Choose(list_->row(item));
  });
  list_->installEventFilter(this);
  viewport_->installEventFilter(this);
}

void ChangeView::Clear() {
  changes_.clear();
  entries_.clear();
  list_->clear();
  box_->setExtraSelections({});
}

void ChangeView::Show(std::vector<PageChange> changes, std::vector<BoxSpan> spans) {
  changes_ = std::move(changes);
  spans_ = std::move(spans);
  entries_ = SummarizeChanges(changes_);
  shown_.assign(entries_.size(), 0);
  last_row_ = -1;
  QSignalBlocker block(list_);
  list_->clear();
  for (const ChangeEntry& entry : entries_) list_->addItem(QString::fromStdString(entry.text));
  Highlight(-1);
  // The box opens at the rewritten form tag, with nothing selected.
  for (size_t row = 0; row < entries_.size(); ++row) {
    if (entries_[row].kind != ChangeKind::kFormTagRewritten) continue;
    list_->setCurrentRow(static_cast<int>(row));
    SelectInBox(entries_[row].members.front(), false);
  }
}

bool ChangeView::eventFilter(QObject* watched, QEvent* event) {
  // Only pointers are compared first: the list sends events here while it
  // is being destroyed, when it is no longer a list.
  if (watched == viewport_ && event->type() == QEvent::MouseButtonPress) {
    // Seen before the list makes the pressed row current.
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    press_on_current_ = list_->indexAt(at).row() == list_->currentRow();
  }
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Choose(list_->currentRow());
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void ChangeView::Choose(int row) {
  if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return;
  const std::vector<size_t>& members = entries_[row].members;
  size_t& shown = shown_[row];
  shown = row == last_row_ && shown + 1 < members.size() ? shown + 1 : 0;
  last_row_ = row;
  SelectInBox(members[shown], true);
}

void ChangeView::SelectInBox(size_t change, bool select) {
  const auto [begin, end] = spans_[change];
  QTextCursor cursor(box_->document());
  if (select && end > begin) {
    // The cursor at the start, so that the start is what scrolls into view.
    cursor.setPosition(end);
    cursor.setPosition(begin, QTextCursor::KeepAnchor);
  } else {
    cursor.setPosition(begin);
  }
  box_->setTextCursor(cursor);
  box_->centerCursor();
  // A removal leaves nothing to select: its line is marked instead.
  Highlight(select && end == begin ? begin : -1);
}

void ChangeView::Highlight(int removal_at) {
  QList<QTextEdit::ExtraSelection> marks;
  QTextCharFormat changed;
  changed.setBackground(ChangeShade(box_->palette()));
  QTextDocument* document = box_->document();
  for (size_t i = 0; i < changes_.size() && marks.size() < kMaxHighlights; ++i) {
    const BoxSpan& place = spans_[i];
    if (place.end == place.begin) continue;
    QTextCursor span(document);
    span.setPosition(place.begin);
    span.setPosition(place.end, QTextCursor::KeepAnchor);
    marks.append({span, changed});
  }
  if (removal_at >= 0) {
    QTextCharFormat line;
    line.setBackground(box_->palette().color(QPalette::Highlight));
    line.setForeground(box_->palette().color(QPalette::HighlightedText));
    line.setProperty(QTextFormat::FullWidthSelection, true);
    QTextCursor at(document);
    at.setPosition(removal_at);
    marks.append({at, line});
  }
  box_->setExtraSelections(marks);
}

}  // namespace skelvane
