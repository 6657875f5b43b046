#include <ProgramIcon.h>

#include <QApplication>
#include <QLoggingCategory>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows carry the program's icon, as the program sets it.
    QApplication::setWindowIcon(lmt::ProgramIcon(QStringLiteral("lmtclient")));
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.*.debug=false\nlmt.*.info=false"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
