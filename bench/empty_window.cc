// The yardstick of the wizard's start-up: an empty Qt Widgets window,
// built like the wizard and shown the same way.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(640, 480);
  window.show();
  return app.exec();
}
