// Where windows go, so that all of a window is on the screen it belongs to.
#pragma once

#include <QRect>

class QWidget;

namespace skelvane {

// `frame` moved, and shrunk where it is larger, so that it lies inside
// `available`: a 440x600 frame at (1500, 0) on a 1920x1080 screen whose
// right edge is 1920 goes to (1480, 0).
[[nodiscard]] QRect FitInside(const QRect& frame, const QRect& available);

// A frame of `size` centred on `over`, then fitted inside `available`.
[[nodiscard]] QRect CentredOn(const QSize& size, const QRect& over, const QRect& available);

// Moves the top-level `window` so that its frame lies on the screen that
// holds its centre. Before the window is first shown its frame is not
// known: the frame of `like` (a window already shown) stands in for the
// decorations.
void KeepOnScreen(QWidget* window, const QWidget* like = nullptr);

// The size the top-level `window` may take inside the screen that holds its
// centre, its decorations left out.
[[nodiscard]] QSize RoomOnScreen(const QWidget* window);

// Fits the top-level `window`, whose content is meant to take `designed`,
// to the screen that holds its centre: the designed size where the screen
// has room for it, else the screen's room, as the smallest size the window
// may take; then keeps the window on that screen.
void FitOnScreen(QWidget* window, const QSize& designed);

// Centres the top-level `window` on `owner` when that is shown, else on the
// screen that holds the mouse pointer, and keeps it on that screen.
void CentreOn(QWidget* window, const QWidget* owner);

}  // namespace skelvane
