#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace lmt::client {

// Where a window opens so that all of it, frame and buttons too, lies on the
// screen's free area: the size it would like, made smaller where the screen is
// smaller (never below its minimum), and moved inside the area. `frame` is the
// title bar and borders the desktop adds around the window's own rectangle.
// Returns the window's own rectangle (without the frame).
QRect FitWindow(const QRect& wanted, const QSize& minimum, const QMargins& frame,
                const QRect& available);

} // namespace lmt::client
