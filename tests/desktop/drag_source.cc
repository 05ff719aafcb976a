// A window that starts a drag of one file's URL when the mouse is pressed
// on it, as a file manager does; the desktop tests move the drag onto the
// wizard with xdotool. Prints "dropped" or "refused" when the button is let
// go, and runs on until ended: the target fetches the URL from the source
// after the drop.
//
//   skelvane_drag_source FILE
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cstdio>

namespace {

class DragSource : public QLabel {
 public:
  explicit DragSource(const QString& file) : file_(file) {
    setWindowTitle(QStringLiteral("Skelvane drag source"));
    setText(QStringLiteral("Drag me"));
    setAlignment(Qt::AlignCenter);
    resize(200, 120);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file_)});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "refused");
    std::fflush(stdout);
  }

 private:
  QString file_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skelvane_drag_source FILE\n");
    return 2;
  }
  DragSource source(QString::fromLocal8Bit(argv[1]));
  source.show();
  return app.exec();
}
