#include "desktop/box_reader.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace skelvane {

BoxReader::BoxReader(QPlainTextEdit* box, int slice_ms) : QObject(box), box_(box), slice_ms_(slice_ms) {
  next_.setSingleShot(true);
  next_.setInterval(0);
  connect(&next_, &QTimer::timeout, this, &BoxReader::Slice);
}

void BoxReader::Start(std::function<void(QString)> done) {
  done_ = std::move(done);
  text_.clear();
  read_ = 0;
  // The last character is the end of the last block, which the text leaves out.
  total_ = box_->document()->characterCount() - 1;
  text_.reserve(total_);
  reading_ = true;
  was_read_only_ = box_->isReadOnly();
  box_->setReadOnly(true);
  next_.start();
}

void BoxReader::Stop() {
  if (!reading_) return;
  next_.stop();
  Finish();
  text_.clear();
}

void BoxReader::Slice() {
  QElapsedTimer clock;
  clock.start();
  QTextDocument* document = box_->document();
  QTextCursor cursor(document);
  // At least one piece a slice, however short the slice.
  do {
    int piece = std::min(kPiece, total_ - read_);
    // A surrogate pair stays in one piece.
    if (read_ + piece < total_ && document->characterAt(read_ + piece - 1).isHighSurrogate()) ++piece;
    cursor.setPosition(read_);
    cursor.setPosition(read_ + piece, QTextCursor::KeepAnchor);
    // The box holds a line end as U+2029, whether it came with the text or
    // was typed.
    text_ += cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    read_ += piece;
  } while (read_ < total_ && clock.elapsed() < slice_ms_);
  emit Progress(read_, total_);
  if (read_ < total_) {
    next_.start();
    return;
  }
  Finish();
  std::function<void(QString)> done = std::move(done_);
  done(std::move(text_));
}

void BoxReader::Finish() {
  reading_ = false;
  box_->setReadOnly(was_read_only_);
}

}  // namespace skelvane
