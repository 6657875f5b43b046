#include <ProgramIcon.h>

#include <QApplication>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot raise windows and says so every time.
void Messages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("does not support raise()")))
        return;
    defaultHandler(type, context, text);
}
} // namespace

int main(int argc, char** argv) {
    defaultHandler = qInstallMessageHandler(Messages);
    // The window tests run without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows carry the program's icon, as the program sets it.
    QApplication::setWindowIcon(lmt::ProgramIcon(QStringLiteral("lmtconfig")));
    QLoggingCategory::setFilterRules(QStringLiteral("lmt.config.*.info=false"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
