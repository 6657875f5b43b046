#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

class QWidget;

namespace lmt::test {

// Pictures of a program's windows as the user sees them, for the README and
// for reviewing layouts. Each subsystem's tests keep their own list of
// windows; this draws and saves them all alike. The pictures are kept only
// when LMT_SCREENSHOT_DIR names a folder (docs/screenshots for the README);
// otherwise they are drawn and checked, and thrown away.
class Screenshots {
public:
    // program: the start of every file name ("lmtserver" gives
    // lmtserver-main.png).
    explicit Screenshots(QString program);

    // Draws the window and, with a folder set, saves it as PROGRAM-NAME.png.
    // A picture that cannot be drawn or saved fails the test.
    bool Save(QWidget& window, const QString& name);

    // The window as drawn, under a plain caption bar with its icon and title
    // (an offscreen window has no frame of its own). Menus and child widgets
    // come without one.
    static QPixmap Picture(QWidget& window);
    // The controls whose text needs more room than they have: labels,
    // buttons (check and radio boxes too), group boxes, tabs and combo boxes.
    static QStringList CutOff(QWidget& window);

private:
    QString program_;
    QString folder_;
};

} // namespace lmt::test
