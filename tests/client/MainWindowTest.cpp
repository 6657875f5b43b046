// The main window: states of the menus and panels through a connection, the
// program language, leaving while connected, the system status and password
// windows.

#include "WindowRig.h"

#include <features/AutoInstallDialog.h>
#include <features/ServerPasswordDialog.h>
#include <features/SystemStatusDialog.h>

#include <Cipher.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeLimiter;
using lmt::test::Find;
using lmt::test::WindowRig;

namespace {

// These are the enabled states of the Connect1, Disconnect1 and Communications1 actions and of the
// LMT1 menu.
struct MenuLook {
    bool connect, disconnect, communications, lmt;
};

MenuLook Look(WindowRig& rig) {
    return {rig.MenuAction("Connect1")->isEnabled(), rig.MenuAction("Disconnect1")->isEnabled(),
            rig.MenuAction("Communications1")->isEnabled(),
            Find<QMenu>(rig.main.get(), QStringLiteral("LMT1"))->isEnabled()};
}

// Each field is compared on its own and tagged with the state's name, so a failure tells which
// item and which step went wrong.
void ExpectLook(WindowRig& rig, MenuLook want, const char* state) {
    const MenuLook got = Look(rig);
    EXPECT_EQ(got.connect, want.connect) << state;
    EXPECT_EQ(got.disconnect, want.disconnect) << state;
    EXPECT_EQ(got.communications, want.communications) << state;
    EXPECT_EQ(got.lmt, want.lmt) << state;
}

TEST(MainWindow, MenusAndPanelsFollowTheConnection) {
    WindowRig rig;
    FakeLimiter limiter(rig.server);
    EXPECT_EQ(rig.main->windowTitle(), QStringLiteral("LMT9"));
    EXPECT_EQ(rig.PanelText(StatusPanel::Connection), QStringLiteral("Not connected"));
    // While idle, only connecting and the communications setup are offered.
    ExpectLook(rig, {true, false, true, false}, "idle");
    // The reset item stays hidden until the hidden reset code is typed.
    EXPECT_FALSE(rig.MenuAction("ResetLMTstatus1")->isVisible());

    ASSERT_TRUE(rig.ConnectFromMenu());
    // This poll comes before any limiter answers, so only the server's status block fills the
    // server panel.
    rig.core->StatusPoll(); // the server's status block
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.PanelText(StatusPanel::Connection), QStringLiteral("Connected"));
    EXPECT_EQ(rig.PanelText(StatusPanel::Server), QStringLiteral("Server ready; Read/ write"));
    // Once logged in, the communications setup is closed off, and the LMT menu still waits for a
    // limiter.
    ExpectLook(rig, {false, true, false, false}, "logged in");

    ASSERT_TRUE(rig.LimiterAppears());
    rig.core->StatusPoll(); // now with 85: the limiter's status
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::LimiterStatusArrived, 3000));
    EXPECT_EQ(rig.PanelText(StatusPanel::Device), QStringLiteral("LMT operating correctly"));
    // The LMT menu is enabled only once a limiter has answered.
    ExpectLook(rig, {false, true, false, true}, "limiter answers");

    // This raw FDS line must set the activity panel to "Working..."; the line after it is sent and
    // settled without a check.
    rig.server.Send("FDS: $31 $32 ");
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(rig.PanelText(StatusPanel::Activity), QStringLiteral("Working..."));
    rig.server.Send("FDS: $32 $32 ");
    ASSERT_TRUE(rig.Settle());

    rig.MenuAction("Disconnect1")->trigger();
    // Disconnecting empties the server and device panels and restores the idle menus.
    EXPECT_EQ(rig.PanelText(StatusPanel::Connection), QStringLiteral("Not connected"));
    EXPECT_EQ(rig.PanelText(StatusPanel::Server), QString());
    EXPECT_EQ(rig.PanelText(StatusPanel::Device), QString());
    ExpectLook(rig, {true, false, true, false}, "after disconnect");
}

TEST(MainWindow, ServerClosingTheConnectionReturnsToIdle) {
    WindowRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    rig.server.CloseConnection();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::Disconnected, 3000));
    EXPECT_EQ(rig.PanelText(StatusPanel::Connection), QStringLiteral("Not connected"));
    ExpectLook(rig, {true, false, true, false}, "closed by the server");
}

TEST(MainWindow, FrenchFromTheMenuRecaptionsAndTranslatesThePanels) {
    WindowRig rig;
    rig.MenuAction("French2")->trigger();
    // The choice is stored at once under Program/Language in the settings file.
    EXPECT_EQ(IniFile(rig.settings.Path()).ReadString("Program", "Language"),
              QStringLiteral("French"));
    EXPECT_TRUE(rig.MenuAction("French2")->isChecked());
    EXPECT_FALSE(rig.MenuAction("English2")->isChecked());
    EXPECT_FALSE(rig.MenuAction("German2")->isEnabled());
    // Panels already shown are translated at once; the empty server panel stays empty.
    EXPECT_EQ(rig.PanelText(StatusPanel::Connection), QStringLiteral("Non connecté"));
    EXPECT_EQ(rig.PanelText(StatusPanel::Server), QString());
    EXPECT_EQ(Find<QMenu>(rig.main.get(), QStringLiteral("File1"))->title(),
              QStringLiteral("Fichier"));
    EXPECT_EQ(Find<QMenu>(rig.main.get(), QStringLiteral("LMT1"))->title(), QStringLiteral("LMT"));
    EXPECT_EQ(rig.main->Communications().windowTitle(),
              QStringLiteral("Configuration de la communication"));
    // Texts made from data follow the language from now on.
    ASSERT_TRUE(rig.ConnectFromMenu());
    EXPECT_EQ(rig.PanelText(StatusPanel::Connection), QStringLiteral("Connecté"));
}

TEST(MainWindow, TheShowHandlerTranslatesWithTheSameLanguageOnBothSides) {
    WindowRig rig;
    rig.main->hide();
    IniFile ini(rig.settings.Path());
    ini.WriteString("Program", "Language", "German");
    ASSERT_TRUE(ini.Save());
    // A new core and window share this one ProgramLanguage object. Both therefore start from the
    // German written to the settings file just before.
    ProgramLanguage language;
    ClientCore core(language, rig.prompts);
    MainWindow german(MainWindow::Services{
        .core = core, .prompts = rig.prompts, .clock = rig.clock, .settings = rig.settings});
    german.show();
    EXPECT_EQ(german.Panel(StatusPanel::Connection)->text(), QStringLiteral("Nicht verbunden"));
    EXPECT_TRUE(Find<QAction>(&german, QStringLiteral("German2"))->isChecked());
}

TEST(MainWindow, ExitWhileConnectedAsksAndCancelKeepsTheConnection) {
    WindowRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    rig.prompts.Script(Prompts::Cancel);
    rig.MenuAction("Exit1")->trigger();
    // Exiting while connected must raise exactly one prompt. Its text separates the two sentences
    // with "\r".
    ASSERT_EQ(rig.prompts.Log().size(), 1);
    EXPECT_EQ(rig.prompts.Log()[0].caption, QStringLiteral("Connected to server"));
    EXPECT_EQ(
        rig.prompts.Log()[0].text,
        QStringLiteral(
            "You are connected to the communications server\rDo you want to quit the program?"));
    EXPECT_TRUE(rig.core->SocketConnected());
    // Counts quit requests; a cancelled exit must not add one.
    EXPECT_EQ(rig.quits, 0);

    rig.prompts.Script(Prompts::Ok);
    rig.MenuAction("Exit1")->trigger();
    // Confirming the prompt both closes the socket and quits once.
    EXPECT_FALSE(rig.core->SocketConnected());
    EXPECT_EQ(rig.quits, 1);
}

TEST(MainWindow, HiddenResetCodeShowsTheMenuItemOnlyWithALimiter) {
    WindowRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    const QString code = rig.settings.ResetCode();
    // Typed before any limiter answers, the code must leave the item hidden.
    QTest::keyClicks(rig.main.get(), code);
    EXPECT_FALSE(rig.MenuAction("ResetLMTstatus1")->isVisible());
    ASSERT_TRUE(rig.LimiterAppears());
    QTest::keyClicks(rig.main.get(), code);
    EXPECT_TRUE(rig.MenuAction("ResetLMTstatus1")->isVisible());
}

TEST(SystemStatusDialog, ShowsTheLevelsWithTheirTags) {
    WindowRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    rig.MenuAction("SysStatus")->trigger();
    SystemStatusDialog& window = rig.main->SystemStatus();
    EXPECT_TRUE(window.isVisible());
    // The status window leaves the main window enabled while it is open.
    EXPECT_TRUE(rig.main->isEnabled());
    // The level codes step in 0.5 dB from 0 dB at 192. Attenuation 186 shows −3.0 dB, left 193
    // shows 0.5 dB, and right 112 shows (112 − 192) / 2 = −40.0 dB. Mic 50 shows 100 dBA.
    rig.server.SendFrame(LimiterMessage::Make({0x86, 0, 0, 186, 193, 112, 50, 0}));
    ASSERT_TRUE(rig.Settle());
    auto* mic = rig.Find<QLabel>(&window, "MicVal");
    EXPECT_EQ(mic->text(), QStringLiteral("100 dBA"));
    // The mic's Tag holds the level in dBA (100), while RVal's Tag holds the raw code (112).
    EXPECT_EQ(mic->property("Tag").toInt(), 100);
    EXPECT_EQ(rig.Find<QLabel>(&window, "AttLabel")->text(), QStringLiteral("\u22123.0 dB"));
    EXPECT_EQ(rig.Find<QLabel>(&window, "LVal")->text(), QStringLiteral("0.5 dB"));
    EXPECT_EQ(rig.Find<QLabel>(&window, "RVal")->text(), QStringLiteral("\u221240.0 dB"));
    EXPECT_EQ(rig.Find<QLabel>(&window, "RVal")->property("Tag").toInt(), 112);
}

TEST(SystemStatusDialog, StaysOpenWhileTheAutomaticInstallationIsOpen) {
    WindowRig rig;
    ASSERT_TRUE(rig.ConnectFromMenu());
    ASSERT_TRUE(rig.LimiterAppears());
    rig.MenuAction("SysStatus")->trigger();
    SystemStatusDialog& window = rig.main->SystemStatus();
    ASSERT_TRUE(window.isVisible());

    rig.prompts.Script(Prompts::Ok); // the warning before the installation
    rig.MenuAction("Autoinstall1")->trigger();
    AutoInstallDialog& install = rig.main->AutoInstall();
    ASSERT_TRUE(install.isVisible());
    window.close();
    // Closing the status window is refused while the installation window is open.
    EXPECT_TRUE(window.isVisible());

    install.close(); // not started yet: it may close
    ASSERT_FALSE(install.isVisible());
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST(ServerPasswordDialog, ShownAndHiddenByTheServerAndSendsTheCipher) {
    WindowRig rig;
    rig.server.askPassword = true;
    rig.server.password = QStringLiteral("secret");
    ASSERT_TRUE(rig.ConnectFromMenu());
    ServerPasswordDialog& window = rig.main->ServerPassword();
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::PasswordWindowRequested, 3000,
                              [&] { return window.isVisible(); }));
    auto* edit = rig.Find<QLineEdit>(&window, "PasswordEdit");
    // The edit takes at most 20 characters and hides what is typed.
    EXPECT_EQ(edit->maxLength(), 20);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

    // Enter in the empty edit sends the cipher of the empty text; no answer.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(
        rig.server.WaitForLine([](const QString& l) { return l.startsWith("LMT PASSWORD: "); }));
    // The buffer is primed with "x", so an empty result proves ExtractData replaced it with the
    // decoded empty text. The 14 characters cut off are the "LMT PASSWORD: " prefix.
    QByteArray text("x");
    ASSERT_TRUE(ExtractData(rig.server.Received().last().mid(14), text));
    EXPECT_TRUE(text.isEmpty());
    // The server does not answer a wrong password, so the window stays open.
    EXPECT_TRUE(window.isVisible());

    QTest::keyClicks(edit, QStringLiteral("secret"));
    rig.Find<QPushButton>(&window, "Button1")->click();
    // The correct password makes the server hide the window again.
    ASSERT_TRUE(WaitForSignal(rig.core.get(), &ClientCore::PasswordWindowRequested, 3000,
                              [&] { return !window.isVisible(); }));
}

} // namespace
