#include "desktop/box_filler.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace skelvane {

BoxFiller::BoxFiller(QPlainTextEdit* box, int slice_ms) : QObject(box), box_(box), slice_ms_(slice_ms) {
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&next_, &QTimer::timeout, this, &BoxFiller::Slice);
}

void BoxFiller::Start(QString text) {
  Stop();
  text_ = std::move(text);
  filled_ = 0;
  filling_ = true;
  was_read_only_ = box_->isReadOnly();
  box_->setReadOnly(true);
  box_->clear();
  box_->document()->setUndoRedoEnabled(false);
  // Painting the box after every slice would cost a fifth of the time; it
  // shows the text once it holds all of it.
  box_->setUpdatesEnabled(false);
  Slice();
}

void BoxFiller::Stop() {
  if (!filling_) return;
  next_.stop();
  Finish();
}

void BoxFiller::Slice() {
  QElapsedTimer clock;
  clock.start();
  QTextCursor end(box_->document());
  end.movePosition(QTextCursor::End);
  // At least one piece a slice, however short the slice.
  do {
    qsizetype piece = std::min(kPiece, text_.size() - filled_);
    // A surrogate pair stays in one piece.
    if (filled_ + piece < text_.size() && text_[filled_ + piece - 1].isHighSurrogate()) ++piece;
    end.insertText(QStringView(text_).sliced(filled_, piece).toString());
    filled_ += piece;
  } while (filled_ < text_.size() && clock.elapsed() < slice_ms_);
  emit Progress(filled_, text_.size());
  if (filled_ < text_.size()) {
    next_.start();
    return;
  }
  Finish();
  emit Done();
}

void BoxFiller::Finish() {
  filling_ = false;
  text_.clear();
  box_->document()->setUndoRedoEnabled(true);
  box_->document()->setModified(false);
  box_->setReadOnly(was_read_only_);
  box_->setUpdatesEnabled(true);
}

}  // namespace skelvane
