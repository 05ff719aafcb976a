// Reads a plain-text box's whole text a slice at a time, as BoxFiller
// fills it: reading twenty megabytes at once keeps the window from
// repainting for a sixth of a second. The text is what the box holds, no-
// break spaces and line separators kept, each line end "\n"; for a box
// filled by BoxFiller with BoxText(bytes, codec) and not edited, that is
// BoxText with every "\r" and U+2029 made "\n".
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QPlainTextEdit;

namespace skelvane {

class BoxReader : public QObject {
  Q_OBJECT

 public:
  // Characters per read; one takes a millisecond or two.
  static constexpr int kPiece = 256 * 1024;

  // `slice_ms` is the time one slice may take before the event loop runs;
  // a slice reads one piece at least.
  explicit BoxReader(QPlainTextEdit* box, int slice_ms = 15);

  // Starts reading once the event loop runs, and gives the text to `done`.
  // The box is read-only meanwhile, so that what was read stays what it
  // holds. Not while reading().
  void Start(std::function<void(QString)> done);
  // Stops reading; `done` is not called.
  void Stop();

  bool reading() const { return reading_; }

 signals:
  void Progress(qsizetype read, qsizetype total);

 private:
  void Slice();
  void Finish();

  QPlainTextEdit* box_;
  int slice_ms_;
  QTimer next_;
  std::function<void(QString)> done_;
  QString text_;
  int read_ = 0;
  int total_ = 0;
  bool reading_ = false;
  bool was_read_only_ = false;
};

}  // namespace skelvane
