/*
 * Places top-level windows so that their whole frame, decorations included, lies in one screen's
 * available area. pos and move name the frame's corner, while size and resize name the inside, so
 * FrameOf and PlaceFrame convert between them through the margins from FrameMargins. FitInside is
 * the pure core, shrinking and then clamping. KeepOnScreen, FitOnScreen and CentreOn feed it the
 * screen under the frame's centre or under the pointer.
 */
#include "desktop/window_placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace skelvane {
namespace {

// The decorations around a window: taken from `like` when it is shown.
QMargins FrameMargins(const QWidget* window, const QWidget* like) {
  const QWidget* source = window->isVisible() ? window : like;
  // When neither window is shown, the margins are zero and the frame is taken as the inner size.
  if (source == nullptr || !source->isVisible()) return {};
  const QRect frame = source->frameGeometry();
  const QRect inner = source->geometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(),
          frame.right() - inner.right(), frame.bottom() - inner.bottom()};
}

QScreen* ScreenAt(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  // A point off every screen falls back to the primary one.
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

// A window's pos() and move() name the top left of its frame.
QRect FrameOf(const QWidget* window, const QMargins& margins) {
  return {window->pos(), window->size().grownBy(margins)};
}

void PlaceFrame(QWidget* window, const QRect& frame, const QMargins& margins) {
  const QSize inner = frame.size().shrunkBy(margins);
  // expandedTo keeps the window from going below its minimum size.
  if (inner != window->size()) window->resize(inner.expandedTo(window->minimumSize()));
  window->move(frame.topLeft());
}

}  // namespace

QRect FitInside(const QRect& frame, const QRect& available) {
  // Shrinking first keeps each clamp range non-empty. QRect's right() is left + width - 1, hence
  // the + 1: for a frame 440 wide in 0..1919, the largest left is 1919 - 440 + 1 = 1480.
  QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
  fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
  fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
  return fitted;
}

QRect CentredOn(const QSize& size, const QRect& over, const QRect& available) {
  QRect frame(QPoint(0, 0), size);
  frame.moveCenter(over.center());
  return FitInside(frame, available);
}

void KeepOnScreen(QWidget* window, const QWidget* like) {
  const QMargins margins = FrameMargins(window, like);
  const QRect frame = FrameOf(window, margins);
  const QRect available = ScreenAt(frame.center())->availableGeometry();
  const QRect fitted = FitInside(frame, available);
  if (fitted != frame) PlaceFrame(window, fitted, margins);
}

QSize RoomOnScreen(const QWidget* window) {
  const QMargins margins = FrameMargins(window, nullptr);
  const QRect frame = FrameOf(window, margins);
  return ScreenAt(frame.center())->availableGeometry().size().shrunkBy(margins);
}

void FitOnScreen(QWidget* window, const QSize& designed) {
  const QSize least = designed.boundedTo(RoomOnScreen(window));
  window->setMinimumSize(least);
  // A shown window only grows to reach the least size; one not yet shown takes it exactly.
  if (window->width() < least.width() || window->height() < least.height() ||
      !window->isVisible()) {
    window->resize(window->isVisible() ? window->size().expandedTo(least) : least);
  }
  KeepOnScreen(window);
}

void CentreOn(QWidget* window, const QWidget* owner) {
  const bool shown = owner != nullptr && owner->isVisible();
  // owner may be a child widget, so its top-level window supplies the frame and margins.
  const QMargins margins = FrameMargins(window, shown ? owner->window() : nullptr);
  const QRect over = shown ? owner->window()->frameGeometry()
                           : ScreenAt(QCursor::pos())->availableGeometry();
  const QRect available = ScreenAt(over.center())->availableGeometry();
  PlaceFrame(window, CentredOn(FrameOf(window, margins).size(), over, available), margins);
}

}  // namespace skelvane
