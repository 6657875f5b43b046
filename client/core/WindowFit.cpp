#include <core/WindowFit.h>

#include <algorithm>

namespace lmt::client {

QRect FitWindow(const QRect& wanted, const QSize& minimum, const QMargins& frame,
                const QRect& available) {
    const QRect inner = available.marginsRemoved(frame);
    const int width = std::max(minimum.width(), std::min(wanted.width(), inner.width()));
    const int height = std::max(minimum.height(), std::min(wanted.height(), inner.height()));
    // Inside the area; a window larger than the area (its minimum is) keeps
    // its top left corner, and so its title bar, on the screen.
    const int x = std::max(inner.left(), std::min(wanted.left(), inner.right() + 1 - width));
    const int y = std::max(inner.top(), std::min(wanted.top(), inner.bottom() + 1 - height));
    return {x, y, width, height};
}

} // namespace lmt::client
