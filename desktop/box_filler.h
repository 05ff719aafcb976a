// Fills a plain-text box with a long text a slice at a time. Setting
// twenty megabytes at once keeps the window from repainting for seconds;
// slices of a few milliseconds each, with the event loop running between
// them, keep it alive, and the box ends up holding exactly what
// setPlainText would have put there.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

namespace skelvane {

class BoxFiller : public QObject {
  Q_OBJECT

 public:
  // Characters per insertion: one takes a few milliseconds, and fewer,
  // larger ones make the whole fill about as fast as setPlainText.
  static constexpr qsizetype kPiece = 128 * 1024;

  // `slice_ms` is the time one slice may take before the event loop runs;
  // a slice inserts one piece at least.
  explicit BoxFiller(QPlainTextEdit* box, int slice_ms = 15);

  // Empties the box and starts filling it with `text` (see BoxText in
  // text_codec.h: no "\r\n"). The box is read-only, keeps no undo steps
  // and does not repaint while it fills; afterwards it is unmodified.
  void Start(QString text);
  // Stops filling; the box keeps what it holds.
  void Stop();

  bool filling() const { return filling_; }
  // Characters of the text in the box so far.
  qsizetype filled() const { return filled_; }
  qsizetype total() const { return text_.size(); }

 signals:
  void Progress(qsizetype filled, qsizetype total);
  void Done();

 private:
  void Slice();
  void Finish();

  QPlainTextEdit* box_;
  int slice_ms_;
  QTimer next_;
  QString text_;
  qsizetype filled_ = 0;
  bool filling_ = false;
  bool was_read_only_ = false;
};

}  // namespace skelvane
