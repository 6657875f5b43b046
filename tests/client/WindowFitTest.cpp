// Where a window opens on a screen: all of it, title bar and buttons, inside
// the free area.

#include <core/WindowFit.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

using namespace lmt::client;

namespace {

TEST(WindowFit, AWindowOpensInsideTheScreensFreeArea) {
    const QMargins title(0, 30, 0, 0);
    const struct {
        QRect wanted;
        QSize minimum;
        QRect available;
        QRect fitted;
    } cases[] = {
        // Room enough: as wanted.
        {{100, 100, 960, 640}, {500, 400}, {0, 0, 1920, 1040}, {100, 100, 960, 640}},
        // A small screen: smaller, its buttons above the task bar.
        {{0, 0, 960, 640}, {500, 400}, {0, 0, 1024, 568}, {0, 30, 960, 538}},
        // A second screen to the right, with its own task bar at the top.
        {{1800, 0, 960, 640}, {500, 400}, {1920, 40, 1280, 600}, {1920, 70, 960, 570}},
        // Hanging off the bottom right: moved back in.
        {{900, 500, 600, 400}, {500, 300}, {0, 0, 1280, 720}, {680, 320, 600, 400}},
        // Smaller than the minimum: the minimum, the title bar on the screen.
        {{50, 50, 960, 640}, {500, 400}, {0, 0, 400, 300}, {0, 30, 500, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitWindow(c.wanted, c.minimum, title, c.available), c.fitted)
            << c.available.width() << "x" << c.available.height();
}

} // namespace
