// "Server binding", "Syslog settings" and "About".
#include "DesktopHarness.h"
#include <core/SyslogSender.h>
#include <ui/AboutDialog.h>
#include <ui/BindingsDialog.h>
#include <ui/SyslogSettingsWindow.h>

#include <support/RawClient.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace lmt;
using namespace lmt::server;

namespace {

// Sets the check state of every item whose text equals address; if none matches, nothing changes.
void SetChecked(QListWidget* list, const QString& address, bool on) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == address)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Starts from BindToIP7 in the ini. Opening the dialog disables the main window, and with nothing
// checked close is refused with one error prompt. Closing again with the same set checked succeeds
// without a question and rewrites the entries from BindToIP1.
TEST(Bindings, NothingCheckedKeepsTheDialogOpen) {
    DesktopHarness h(IniWithMonitors(false, false) + QStringLiteral("BindToIP7=127.0.0.1\n"));
    ASSERT_TRUE(h.Start());
    h.Menu().bindServer->trigger();
    BindingsDialog& d = h.windows->Bindings();
    ASSERT_TRUE(d.isVisible());
    EXPECT_FALSE(h.Main().isEnabled());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Server binding"));
    EXPECT_EQ(d.Checked(), QStringList{"127.0.0.1"});

    SetChecked(d.List(), QStringLiteral("127.0.0.1"), false);
    // close returns false because the close is refused, and the dialog stays open.
    EXPECT_FALSE(d.close());
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(h.prompts.Log()[0].text, QStringLiteral("At least one IP-adress has to be checked!"));
    EXPECT_EQ(h.prompts.Log()[0].kind, Prompts::Kind::Error);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(h.Main().isEnabled());

    // Back as it was: no question, the servers keep running, the file is
    // written anyway (BindToIP7 goes).
    SetChecked(d.List(), QStringLiteral("127.0.0.1"), true);
    EXPECT_TRUE(d.close());
    // Still only the earlier error: an unchanged set asks no question.
    EXPECT_EQ(h.prompts.Log().size(), 1);
    EXPECT_TRUE(h.Main().isEnabled());
    EXPECT_TRUE(h.server->Clients().Active());
    EXPECT_EQ(h.Ini(QStringLiteral("Network"), QStringLiteral("BindToIP1")),
              QStringLiteral("127.0.0.1"));
    // The rewritten ini no longer holds the old BindToIP7 entry.
    EXPECT_EQ(h.Ini(QStringLiteral("Network"), QStringLiteral("BindToIP7")),
              QStringLiteral("<missing>"));
}

// The server is deactivated first, so checking loopback is a change. Without clients the question
// offers only Ok, the bindings are applied and a raw client can connect.
TEST(Bindings, ChangedBindingsAreAppliedAfterTheQuestion) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.server->Clients().Deactivate(); // no binding now: anything checked is a change
    h.Menu().bindServer->trigger();
    BindingsDialog& d = h.windows->Bindings();
    EXPECT_TRUE(d.Checked().isEmpty());
    SetChecked(d.List(), QStringLiteral("127.0.0.1"), true);
    EXPECT_TRUE(d.close());
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].caption, QStringLiteral("Question"));
    EXPECT_EQ(h.prompts.Log()[0].text, QStringLiteral("Update server bindings?"));
    EXPECT_EQ(h.prompts.Log()[0].buttons, Prompts::Ok);
    EXPECT_TRUE(h.server->Clients().Active());
    EXPECT_EQ(h.Find<QLabel>(h.Main(), "ServerStatus")->text(), QStringLiteral("Online"));
    // A successful connect shows the server is listening again on netPort.
    test::RawClient client;
    EXPECT_TRUE(client.Connect(h.options.netPort));
}

// Needs a second local address and is skipped without one. With one client connected, the question
// adds a warning and offers Yes and No; answering No keeps the client and the old loopback
// binding.
TEST(Bindings, WithClientsTheQuestionWarnsAndNoKeepsThem) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    QString other;
    for (const QString& a : h.server->LocalAddresses())
        if (a != QLatin1String("127.0.0.1"))
            other = a;
    if (other.isEmpty())
        GTEST_SKIP() << "this machine has no address besides 127.0.0.1";
    test::RawClient client;
    ASSERT_TRUE(client.Connect(h.options.netPort));
    // Waits up to 3000 ms for ClientsChanged until one client counts as connected, so the question
    // sees it.
    ASSERT_TRUE(WaitForSignal(&h.server->Clients(), &ClientHub::ClientsChanged, 3000,
                              [&] { return h.server->Clients().ConnectedClients() == 1; }));
    h.Menu().bindServer->trigger();
    BindingsDialog& d = h.windows->Bindings();
    SetChecked(d.List(), other, true);
    // Scripts the answer to the next prompt.
    h.prompts.Script(Prompts::No);
    EXPECT_TRUE(d.close());
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].text,
              QStringLiteral("Update server bindings?\rWhen you click yes all active connection "
                             "will be disconnected!"));
    // Yes and No here, against Ok alone when no client is connected.
    EXPECT_EQ(h.prompts.Log()[0].buttons, Prompts::Yes | Prompts::No);
    EXPECT_EQ(h.server->Clients().ConnectedClients(), 1);
    EXPECT_EQ(h.server->Clients().Bindings(), QList<QHostAddress>{QHostAddress::LocalHost});
    // The file holds the choice even so, in list order.
    const QStringList written = {h.Ini(QStringLiteral("Network"), QStringLiteral("BindToIP1")),
                                 h.Ini(QStringLiteral("Network"), QStringLiteral("BindToIP2"))};
    // The ini gets the checked list in the dialog's order even though the answer was No.
    EXPECT_EQ(written, d.Checked());
}

// Cancel hides the dialog, enables the main window again, asks nothing and keeps both the inactive
// server and the ini as they were. OK then closes through the same path as the close box, with the
// question and the new binding.
TEST(Bindings, OkClosesLikeTheCloseBoxAndCancelChangesNothing) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.server->Clients().Deactivate(); // anything checked is a change
    // Taken before the dialog opens, so it can be compared after Cancel.
    const QString before = h.Ini(QStringLiteral("Network"), QStringLiteral("BindToIP1"));
    h.Menu().bindServer->trigger();
    BindingsDialog& d = h.windows->Bindings();
    SetChecked(d.List(), QStringLiteral("127.0.0.1"), true);
    QTest::mouseClick(h.Find<QPushButton>(d, "CancelButton"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(h.Main().isEnabled());
    EXPECT_TRUE(h.prompts.Log().isEmpty());
    EXPECT_FALSE(h.server->Clients().Active());
    EXPECT_EQ(h.Ini(QStringLiteral("Network"), QStringLiteral("BindToIP1")), before);

    // The same dialog is opened again, and loopback is ticked again before OK.
    h.Menu().bindServer->trigger();
    SetChecked(d.List(), QStringLiteral("127.0.0.1"), true);
    QTest::mouseClick(h.Find<QPushButton>(d, "OkButton"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    ASSERT_EQ(h.prompts.Log().size(), 1);
    EXPECT_EQ(h.prompts.Log()[0].text, QStringLiteral("Update server bindings?"));
    EXPECT_TRUE(h.server->Clients().Active());
}

// The window shows the address and the enable flag from the ini. Done writes both to the file and
// gives the new address to the running sender; unticking Enable later only changes the file.
TEST(SyslogSettings, ShowsTheIniAndWritesOnClose) {
    DesktopHarness h(IniWithMonitors(false, false) +
                     QStringLiteral("\n[Logging]\nEnable logging=Enabled\nSyslogIP=127.0.0.3\n"));
    ASSERT_TRUE(h.Start());
    // The server already took the address from the ini when it started.
    EXPECT_EQ(h.server->Syslog().Address(), QHostAddress(QStringLiteral("127.0.0.3")));
    h.Menu().logToSyslog->trigger();
    SyslogSettingsWindow& w = h.windows->SyslogSettings();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Syslog settings"));
    auto* address = h.Find<QLineEdit>(w, "SyslogIP");
    auto* enable = h.Find<QCheckBox>(w, "EnableLogging");
    ASSERT_TRUE(address && enable);
    EXPECT_TRUE(enable->isChecked());
    EXPECT_EQ(address->text(), QStringLiteral("127.0.0.3"));
    // Only four groups of digits can be typed.
    address->clear();
    // The "x" and a fifth dot are refused while typing, so the text stops at four groups.
    QTest::keyClicks(address, QStringLiteral("127.0.0.9x."));
    EXPECT_EQ(address->text(), QStringLiteral("127.0.0.9"));
    QTest::mouseClick(h.Find<QPushButton>(w, "Done"), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(h.Ini(QStringLiteral("Logging"), QStringLiteral("SyslogIP")),
              QStringLiteral("127.0.0.9"));
    EXPECT_EQ(h.Ini(QStringLiteral("Logging"), QStringLiteral("Enable logging")),
              QStringLiteral("Enabled"));
    // The new address reaches the running syslog sender, not just the file.
    EXPECT_EQ(h.server->Syslog().Address(), QHostAddress(QStringLiteral("127.0.0.9")));

    // Unchecking only changes the file.
    h.Menu().logToSyslog->trigger();
    // The window is opened again through the menu, and the same object's box is unticked.
    enable->setChecked(false);
    w.close();
    EXPECT_EQ(h.Ini(QStringLiteral("Logging"), QStringLiteral("Enable logging")),
              QStringLiteral("Disabled"));
    EXPECT_EQ(h.Ini(QStringLiteral("Logging"), QStringLiteral("SyslogIP")),
              QStringLiteral("127.0.0.9"));
}

// The About dialog shows fixed title, group title, version and date texts, and its Close button
// hides it.
TEST(About, VersionAndDateAndClose) {
    DesktopHarness h;
    ASSERT_TRUE(h.Start());
    h.Menu().about->trigger();
    AboutDialog& about = h.windows->About();
    ASSERT_TRUE(about.isVisible());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(h.Find<QGroupBox>(about, "SoftwareVersion")->title(),
              QStringLiteral("Software Version"));
    EXPECT_EQ(h.Find<QLabel>(about, "Version")->text(), QStringLiteral("V1.0 build 2"));
    EXPECT_EQ(h.Find<QLabel>(about, "ReleaseDate")->text(), QStringLiteral("January 26th 2006"));
    QTest::mouseClick(h.Find<QPushButton>(about, "Close"), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}
