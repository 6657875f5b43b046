// The icons built into the programs: each program's artwork at the sizes
// title bars, task bars and trays ask for, and the tray's two icons told apart.
#include <ProgramIcon.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(ProgramIcon, EveryProgramHasItsArtworkAtTheSizesDesktopsUse) {
    for (const char* name : {"lmtserver", "lmtserver-active", "lmtclient", "lmtconfig"}) {
        const QIcon icon = lmt::ProgramIcon(QString::fromLatin1(name));
        ASSERT_FALSE(icon.isNull()) << name;
        for (int side : {16, 22, 24, 32, 48, 256})
            EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << name << " " << side;
        // The artwork, not an empty square: an opaque face with rounded corners.
        const QImage image = icon.pixmap(48).toImage();
        ASSERT_EQ(image.size(), QSize(48, 48)) << name;
        EXPECT_EQ(qAlpha(image.pixel(24, 40)), 255) << name;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << name;
    }
    EXPECT_TRUE(lmt::ProgramIcon(QStringLiteral("lmtnothing")).isNull());
}

TEST(ProgramIcon, TheTrayBlinksBetweenTwoDifferentIcons) {
    const QImage still = lmt::ProgramIcon(QStringLiteral("lmtserver")).pixmap(16).toImage();
    const QImage active = lmt::ProgramIcon(QStringLiteral("lmtserver-active")).pixmap(16).toImage();
    EXPECT_NE(still, active);
}

} // namespace
