// Options › Updates against lmtsim updates: both outcomes, in English and
// Dutch, and a server that cannot be reached.
#include "DeviceLine.h"

#include <core/Settings.h>
#include <core/UpdateCheck.h>
#include <ui/MainWindow.h>

#include <support/HostileHttpPeer.h>
#include <support/ManualClock.h>
#include <support/ScriptedPrompts.h>
#include <support/UpdateSiteProcess.h>
#include <support/WidgetFinder.h>

#include <MessageBoxPrompts.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace lmt::config;
using lmt::Prompts;
using lmt::ScriptedPrompts;

namespace {

// Runs one check against base in the given language and waits up to 20 s for Done. Exactly one
// prompt is expected; value(0) yields a default Asked rather than failing when there is none.
ScriptedPrompts::Asked Check(const QString& base, int language) {
    ScriptedPrompts prompts;
    UpdateCheck check(prompts);
    QSignalSpy done(&check, &UpdateCheck::Done);
    EXPECT_TRUE(check.Run(base, language));
    EXPECT_TRUE(done.wait(20000));
    EXPECT_EQ(prompts.Log().size(), 1);
    return prompts.Log().value(0);
}

} // namespace

TEST(UpdateCheck, UpToDateAndUpdateOutcomes) {
    // Two update sites: the one started with --config answers that an update exists, and the other
    // that the software is current.
    lmt::test::UpdateSiteProcess current, newer;
    ASSERT_TRUE(current.Start({}));
    ASSERT_TRUE(newer.Start({"--config"}));

    const auto none = Check(current.BaseUrl(), lmt::English);
    EXPECT_EQ(none.kind, Prompts::Kind::Information);
    EXPECT_EQ(none.caption, QString("No updates available"));
    EXPECT_EQ(none.text, QString("Software up-to-date"));
    // The site logs each request. The path carries the program's version fields and lang=en, and
    // it was answered with status 200.
    EXPECT_FALSE(current
                     .WaitForLine("/Updates/LMT67/software.php?version_h=4&version_l=0"
                                  "&version_b=4&lang=en 200")
                     .isNull());
    EXPECT_EQ(Check(current.BaseUrl(), lmt::Dutch).caption, QString("Geen updates beschikbaar"));
    // The Dutch check asks with lang=nl.
    EXPECT_FALSE(current.WaitForLine("&lang=nl 200").isNull());

    const auto found = Check(newer.BaseUrl(), lmt::Dutch);
    EXPECT_EQ(found.kind, Prompts::Kind::Warning);
    EXPECT_EQ(found.caption, QString("Updates beschikbaar"));
    EXPECT_TRUE(found.text.startsWith("LMT6RX/LMT7RX configuration software 4.1.0"));
}

TEST(UpdateCheck, UnreachableServerShowsTheFailure) {
    quint16 port;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const auto failed = Check(QStringLiteral("http://127.0.0.1:%1").arg(port), lmt::English);
    EXPECT_EQ(failed.kind, Prompts::Kind::Error);
    EXPECT_FALSE(failed.text.isEmpty());
    // A base with an ftp scheme is refused with a message saying it is not usable.
    const auto bad = Check(QStringLiteral("ftp://example"), lmt::English);
    EXPECT_TRUE(bad.text.contains("not usable"));
}

TEST(UpdateCheck, MenuEntryAsksTheServerOfTheSettings) {
    lmt::test::UpdateSiteProcess site;
    ASSERT_TRUE(site.Start({"--config"}));
    QTemporaryDir dir;
    // The settings file names the site as the update server, and MainWindow reads it through
    // deps.SettingsPath.
    QFile ini(Settings::PathIn(dir.path()));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[LMT]\nInit=TRUE\n[Program]\nLanguage=English\n[Internet]\nUpdateServer=" +
              site.BaseUrl().toLatin1() + "\n");
    ini.close();
    lmt::ManualClock clock;
    lmt::test67::DeviceLine line{[&clock] { return clock.Now(); }};
    ScriptedPrompts prompts;
    MainWindowDeps deps;
    deps.SettingsPath = Settings::PathIn(dir.path());
    deps.Line = &line;
    deps.Messages = &prompts;
    deps.Time = &clock;
    deps.Locale = QLocale(QLocale::English);
    MainWindow form(deps);
    // The action is found by its object name.
    QAction* updates = lmt::test::Find<QAction>(&form, "OptionsUpdates");
    ASSERT_TRUE(updates->isEnabled());
    QSignalSpy done(&form.Updates(), &UpdateCheck::Done);
    updates->trigger();
    // The entry stays disabled while a check runs and is enabled again once Done arrives.
    EXPECT_FALSE(updates->isEnabled());
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(updates->isEnabled());
    ASSERT_EQ(prompts.Log().size(), 1);
    // The site started with --config leads to the Updates available message.
    EXPECT_EQ(prompts.Log()[0].caption, QString("Updates available"));
}

// The update server's words are shown as they are: a reply that looks like
// HTML is not made into a link the user could click.
TEST(UpdateCheck, ReplyIsShownAsPlainText) {
    lmt::test::HostileHttpPeer peer;
    const QString reply = QStringLiteral("<a href=\"file:///etc/passwd\">Update now</a>\n");
    peer.Serve(lmt::test::HostileHttpPeer::Plain(reply.toUtf8()));
    // Real message boxes are used here so that the box's text format can be inspected.
    lmt::MessageBoxPrompts prompts;
    UpdateCheck check(prompts);
    // The box is modal: it is looked at from inside its own loop, then closed.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // The modal box runs its own event loop. A timer polling every 10 ms therefore reads the box's
    // format and text, then accepts it to end that loop.
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        format = box->textFormat();
        shown = box->text();
        look.stop();
        box->accept();
    });
    look.start();
    QSignalSpy done(&check, &UpdateCheck::Done);
    ASSERT_TRUE(check.Run(peer.BaseUrl(), lmt::English));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(format, Qt::PlainText);
    // The reply is shown unchanged, tags included.
    EXPECT_EQ(shown, reply);
}
