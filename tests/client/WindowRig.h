#pragma once

// The main window and all its windows on a core connected to the fake server,
// with LMT9.ini in a temporary folder and a clock that stands still.

#include "ClientRig.h"

#include <ui/CommunicationsDialog.h>
#include <ui/MainWindow.h>

#include <core/ClientSettings.h>
#include <core/DaylightSavingTable.h>
#include <core/InstallerIdentity.h>
#include <core/UploadHistory.h>

#include <IniFile.h>

#include <support/ManualClock.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimeZone>

#include <array>

namespace lmt::test {

// Status reports and presence checks only when the test asks for them.
inline client::ClientCore::Options QuietPoll() {
    client::ClientCore::Options o;
    o.statusPollMs = 3600 * 1000;
    o.presenceMs = 3600 * 1000;
    return o;
}

// Upload-history entry k (0..4) in the limiter: date, the installer's number,
// the marks of what changed, and the installer's identity.
inline void PutHistory(FakeLimiter& limiter, int k, const QDateTime& when, uint8_t marks,
                       const client::InstallerIdentity& who) {
    const int32_t f = 0x2002 + 200 * k;
    const uint8_t head[9] = {uint8_t(when.date().year() - 2000),
                             uint8_t(when.date().month()),
                             uint8_t(when.date().day()),
                             uint8_t(when.time().hour()),
                             uint8_t(when.time().minute()),
                             uint8_t(who.number >> 16),
                             uint8_t(who.number >> 8),
                             uint8_t(who.number),
                             marks};
    for (int i = 0; i < 9; ++i)
        limiter.area1[f + i] = head[i];
    const QByteArray id = client::HistoryIdentityBytes(who);
    for (int i = 0; i < id.size(); ++i)
        limiter.area1[f + 16 + i] = uint8_t(id[i]);
}

// The owner information in the limiter: five lines of up to 30 characters
// (name, address, ZIP code, place, telephone), zero-filled.
inline void PutOwner(FakeLimiter& limiter, const std::array<const char*, 5>& lines) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 30; ++j)
            limiter.area1[0x3000 + 30 * i + j] =
                j < int(qstrlen(lines[size_t(i)])) ? uint8_t(lines[size_t(i)][j]) : 0;
}

// The daylight-saving table from 2004 on with the summer time of `zone`:
// 02:00 on its first day, 03:00 on its last.
inline void PutDstTable(FakeLimiter& limiter, const QTimeZone& zone) {
    for (int i = 0; i < client::DstRecordCount; ++i) {
        const int year = 2004 + i;
        const auto dates = client::SummerTimeDates(zone, year);
        const client::DstBytes b = client::EncodeDstRecord(
            {year, uint8_t(dates->first.month()), uint8_t(dates->first.day()), 2,
             uint8_t(dates->second.month()), uint8_t(dates->second.day()), 3});
        for (int j = 0; j < 8; ++j)
            limiter.area1[0x200 + 8 * i + j] = b[size_t(j)];
    }
}

// An installer as the tests enter one: a Utrecht address and telephone.
inline client::InstallerIdentity SampleInstaller(const char* company, const char* contact,
                                                 quint32 number) {
    client::InstallerIdentity who;
    who.company = QString::fromLatin1(company);
    who.contact = QString::fromLatin1(contact);
    who.address = QStringLiteral("Industrieweg 12");
    who.zip = QStringLiteral("3542 AD");
    who.place = QStringLiteral("Utrecht");
    who.country = QStringLiteral("Netherlands");
    who.telephone = QStringLiteral("030-2412345");
    who.number = number;
    return who;
}

struct WindowRig : ClientRig {
    QTemporaryDir dir;
    client::ClientSettings settings{dir.filePath(QStringLiteral("LMT9.ini"))};
    ManualClock clock{QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC)};
    int quits = 0;
    std::unique_ptr<client::MainWindow> main;

    explicit WindowRig(client::ClientCore::Options options = {}, bool connectLocally = true)
        : ClientRig(options) {
        IniFile ini(settings.Path());
        ini.WriteString(QStringLiteral("LMT9"), QStringLiteral("Init"), QStringLiteral("TRUE"));
        ini.WriteString(QStringLiteral("Program"), QStringLiteral("Language"),
                        QStringLiteral("English"));
        if (connectLocally)
            ini.WriteString(QStringLiteral("Connection"), QStringLiteral("IPAddress"),
                            QStringLiteral("127.0.0.1"));
        ini.Save();
        main = std::make_unique<client::MainWindow>(client::MainWindow::Services{
            .core = *core,
            .prompts = prompts,
            .clock = clock,
            .settings = settings,
            .locale = QLocale(QLocale::English, QLocale::UnitedKingdom),
            .searchTarget = QHostAddress(QHostAddress::LocalHost),
            .quit = [this] { ++quits; }});
        main->show();
    }

    template <typename T = QWidget> T* Find(QWidget* in, const char* name) const {
        return lmt::test::Find<T>(in, name);
    }
    QAction* MenuAction(const char* name) const { return Find<QAction>(main.get(), name); }
    QString PanelText(client::StatusPanel panel) const { return main->Panel(panel)->text(); }

    bool ConnectFromMenu() {
        MenuAction("Connect1")->trigger();
        return WaitForSignal(core.get(), &client::ClientCore::LoginAccepted, 3000,
                             [this] { return core->LoggedIn(); });
    }
};

} // namespace lmt::test
