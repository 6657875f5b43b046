// Every window of lmtclient in English, Dutch, French and German, opened
// offscreen with a limiter (and a display unit) answering through the fakes:
//  - no text is cut off by its control, in any language;
//  - a window switched from one language to another while open shows the
//    captions of the same window opened in the new language (every ordered
//    pair of languages, walked in one round);
//  - no text of a window in Dutch, French or German (combo box items too) is
//    still its English text, unless an entry the windows are captioned with
//    gives that text in both languages, or it is a name or number (the
//    commented list below);
//  - a disabled label keeps readable contrast.
// Values that a window produces from data keep the language of the moment
// they were produced until it produces them again; each row names those it
// leaves out of the switch check.
// The service dialog speaks English only: it is checked for fit alone.
// Export headings (the sample export's CSV columns) and lmtctl's output are
// machine-read and stay English; no window shows them.
//
// The Dutch, French and German pictures of the main window, the event log and
// the sample graph are saved with
// LMT_SCREENSHOT_DIR set (docs/screenshots):
//   LMT_SCREENSHOT_DIR=docs/screenshots build/bin/test_client
//   --gtest_filter='*LanguageSweep*'

#include "FakeDisplay.h"
#include "SettingsSample.h"
#include "WindowRig.h"

#include <features/AboutDialog.h>
#include <features/AutoInstallDialog.h>
#include <features/BusyWindow.h>
#include <features/ClientUpdates.h>
#include <features/ClockDialog.h>
#include <features/DaylightSavingDialog.h>
#include <features/DisplayDialog.h>
#include <features/EventLogDialog.h>
#include <features/GraduationDialog.h>
#include <features/InstallerIdentityDialog.h>
#include <features/OwnersDialog.h>
#include <features/ReportDialog.h>
#include <features/SampleGraphWindow.h>
#include <features/ServerPasswordDialog.h>
#include <features/ServiceDialog.h>
#include <features/SettingsDialog.h>
#include <features/SystemStatusDialog.h>
#include <features/TimeSlotsDialog.h>
#include <features/UploadHistoryDialog.h>
#include <ui/CommunicationsDialog.h>

#include <core/DaylightSavingTable.h>
#include <core/LogLoader.h>
#include <core/NoteReader.h>
#include <core/UploadHistory.h>

#include <ui/ClientUpdateTexts.h>
#include <ui/DownloadWindow.h>
#include <ui/InternetUpdatesDialog.h>
#include <ui/ReleaseNotesWindow.h>
#include <ui/UpdateNoticeWindow.h>

#include <ReadableText.h>

#include <support/Screenshots.h>

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QAbstractSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace lmt;
using namespace lmt::client;
using lmt::test::FakeDisplay;
using lmt::test::FakeLimiter;
using lmt::test::Find;
using lmt::test::QuietPoll;
using lmt::test::WindowRig;

namespace {

// The texts a window shows, by control: its title, labels, buttons (also
// check and radio boxes), group boxes, tabs, read-only memos, menu entries and
// chart titles, series and axis titles. Line edits and lists hold the user's
// data and are left out.
using Texts = std::map<QString, QString>;

QString PathOf(const QWidget* w, const QWidget* window) {
    QString path;
    for (; w && w != window; w = w->parentWidget()) {
        QString step = w->objectName();
        if (step.isEmpty()) {
            int index = 0;
            for (QObject* sibling : w->parent()->children()) {
                if (sibling == w)
                    break;
                if (sibling->metaObject() == w->metaObject())
                    ++index;
            }
            step = QStringLiteral("%1[%2]")
                       .arg(QString::fromLatin1(w->metaObject()->className()))
                       .arg(index);
        }
        path = path.isEmpty() ? step : step + QLatin1Char('/') + path;
    }
    return path;
}

void CollectMenu(const QList<QAction*>& actions, const QString& at, Texts& out) {
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue; // hidden entries too: they show later (updates, reset)
        const QString key =
            at + QLatin1Char('/') + (a->menu() ? a->menu()->objectName() : a->objectName());
        out[key] = a->text();
        if (a->menu())
            CollectMenu(a->menu()->actions(), key, out);
    }
}

Texts Collect(QWidget& window) {
    Texts out;
    out[QStringLiteral("title")] = window.windowTitle();
    auto shown = [&window](QWidget* w) { return w->isVisibleTo(&window); };
    for (QLabel* l : window.findChildren<QLabel*>())
        if (shown(l) && l->pixmap().isNull())
            out[PathOf(l, &window)] = l->text();
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (shown(b) && !b->text().isEmpty())
            out[PathOf(b, &window)] = b->text();
    for (QGroupBox* g : window.findChildren<QGroupBox*>())
        if (shown(g))
            out[PathOf(g, &window)] = g->title();
    for (QTabBar* t : window.findChildren<QTabBar*>())
        if (shown(t))
            for (int i = 0; i < t->count(); ++i)
                out[PathOf(t, &window) + QStringLiteral("#%1").arg(i)] = t->tabText(i);
    for (QPlainTextEdit* m : window.findChildren<QPlainTextEdit*>())
        if (shown(m) && m->isReadOnly())
            out[PathOf(m, &window)] = m->toPlainText();
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        CollectMenu(bar->actions(), QStringLiteral("menu"), out);
    for (QChartView* v : window.findChildren<QChartView*>()) {
        if (!shown(v))
            continue;
        const QString at = PathOf(v, &window);
        QChart* chart = v->chart();
        out[at + QStringLiteral(":title")] = chart->title();
        const auto series = chart->series();
        for (int i = 0; i < series.size(); ++i)
            out[at + QStringLiteral(":series%1").arg(i)] = series[i]->name();
        const auto axes = chart->axes();
        for (int i = 0; i < axes.size(); ++i)
            out[at + QStringLiteral(":axis%1").arg(i)] = axes[i]->titleText();
    }
    return out;
}

// The items of the combo boxes: days and other lists the windows fill from
// data, in the language of the moment they were filled.
Texts CollectItems(QWidget& window) {
    Texts out;
    for (QComboBox* c : window.findChildren<QComboBox*>())
        if (c->isVisibleTo(&window))
            for (int i = 0; i < c->count(); ++i)
                out[PathOf(c, &window) + QStringLiteral("#%1").arg(i)] = c->itemText(i);
    return out;
}

// Words other than units ("dB", "dBA", "sec"): numbers with their units are
// the same in every language.
bool HasWords(const QString& text) {
    static const QRegularExpression unit(QStringLiteral("\\b(dBA?|sec)\\b"));
    static const QRegularExpression word(QStringLiteral("\\p{L}{2,}"));
    return word.match(QString(text).remove(unit)).hasMatch();
}

// Every entry a window is captioned with: a text that stays the same in a
// language is allowed there when its entry says so.
struct Entries {
    std::vector<const LanguageEntry*> all;
    bool SameIn(const QString& text, int language) const {
        for (const LanguageEntry* e : all)
            if (SetLanguage(*e, English) == text && SetLanguage(*e, language) == text)
                return true;
        return false;
    }
};

// Texts of the windows that come from the limiter, the settings or the
// program itself and are the same in every language (names and numbers).
const QStringList SameByNature = {
    QStringLiteral("LMT9"),              // the program's and the limiter's name
    QStringLiteral("LMT"),               // the limiter menu
    QStringLiteral("LUMOR LMT9"),        // the maker's logo
    QStringLiteral("1.0 bld 3"),         // the program's version and build
    QStringLiteral("Januari 26th 2006"), // the release date, one text in every language
    QStringLiteral("3542 AD"),           // a ZIP code
    QStringLiteral("LMT9 client 1.0.4\n- Faster reading"), // release notes from the server
    QStringLiteral("Soundcheck Installations"),            // the installer, read from the limiter
    QStringLiteral("J. de Vries"),
    QStringLiteral("Industrieweg 12"),
    QStringLiteral("Utrecht"),
    QStringLiteral("Netherlands"),
};

// A limiter with settings, time slots, an owner, three history entries, a
// daylight-saving table, a running clock and a logged evening; a display unit
// beside it.
struct SweepRig : WindowRig {
    FakeDisplay display{server};
    std::function<void(const LimiterMessage&)> forDisplay{server.onFrame};
    FakeLimiter limiter{server};
    test::Screenshots shots{QStringLiteral("lmtclient")};

    SweepRig() : WindowRig(QuietPoll()) {
        // Both answer the frames meant for them.
        server.onFrame = [this, forLimiter = server.onFrame](const LimiterMessage& m) {
            forLimiter(m);
            forDisplay(m);
        };
        lmt::test::HoldSample(limiter);
        clock.Set(QDateTime(QDate(2025, 3, 9), QTime(21, 14, 30), QTimeZone("Europe/Amsterdam")));
        limiter.area0 = {{1, 0},    {2, 0},   {3, 3},  {4, 0},  {5, 1},
                         {6, 0x2C}, {32, 25}, {33, 6}, {34, 30}};
        limiter.area1[0x23E7] = 0x01;
        limiter.area1[0x23E8] = 0x02;
        limiter.area1[0x23E9] = 0x03;
        for (int k = 0; k < 7; ++k) {
            const uint8_t times[6] = {8, 0, 19, 0, 23, 0}, atts[3] = {0, 3, 6};
            for (int i = 0; i < 6; ++i)
                limiter.area1[0x100 + 8 * k + i] = times[i];
            for (int i = 0; i < 3; ++i)
                limiter.area1[0x138 + 4 * k + i] = atts[i];
        }
        const uint8_t status[7] = {0, 0x20, 186, 186, 184, 35, 0};
        std::copy(status, status + 7, limiter.status);
        test::PutOwner(limiter, {"Cafe De Gouden Leeuw", "Oudegracht 101", "3511 AG", "Utrecht",
                                 "030-2311111"});
        PutHistory(0, QDateTime(QDate(2024, 11, 2), QTime(14, 5)), HistoryMark::All,
                   test::SampleInstaller("Soundcheck Installations", "J. de Vries", 4711));
        PutHistory(1, QDateTime(QDate(2025, 3, 1), QTime(10, 42)),
                   HistoryMark::SystemSettings | HistoryMark::TimeSlots,
                   test::SampleInstaller("LMT Service", "P. Janssen", 1001));
        test::PutDstTable(limiter, QTimeZone("Europe/Amsterdam"));
        const uint8_t registers[7] = {0x30, 0x14, 0x21, 0x01, 0x09, 0x03, 0x25};
        for (int i = 0; i < 7; ++i)
            limiter.area2[i] = registers[i];
        // Saturday 8 March without events; Sunday 9 March with an evening.
        Put(0x400 + 8 * 7, "19030917fc0800b4");
        Put(0x400 + 8 * 2, "1903080000000000");
        const char* events[] = {"3603091200000000", "1603091200017fe8", "5603091205410000",
                                "760309122e000000", "3603091300000000", "160309130a000024",
                                "9603091429070100", "9603091429320000"};
        for (int i = 0; i < 8; ++i)
            Put(0x4000 + 8 * ((6140 + i) % 6144), events[i]);
        for (int s = 0; s < 180; ++s) {
            const int minute = s < 60 ? 18 * 60 + s : 19 * 60 + 10 + s - 60;
            const int avg = minute < 20 * 60 ? 70 + s % 7 : 88 + (minute % 20) / 3;
            const int at = 0x10000 + 2 * ((98280 + s) % 98304);
            limiter.area1[at] = uint8_t((avg - 50) * 2);
            limiter.area1[at + 1] = uint8_t((avg + 6 + s % 4 - 50) * 2);
        }
        settings.StoreInstaller(
            test::SampleInstaller("Soundcheck Installations", "J. de Vries", 4711));
        main->DaylightSaving().SetTimeZone(QTimeZone("Europe/Amsterdam"));
        ClientUpdates& u = main->Updates();
        u.WhatsNew().SetNotes(QStringLiteral("LMT9 client 1.0.4\n- Faster reading"));
    }
    void Put(int address, const char* hex) {
        const QByteArray bytes = QByteArray::fromHex(hex);
        for (int i = 0; i < bytes.size(); ++i)
            limiter.area1[address + i] = uint8_t(bytes[i]);
    }
    void PutHistory(int k, const QDateTime& when, uint8_t marks, const InstallerIdentity& who) {
        test::PutHistory(limiter, k, when, marks, who);
    }

    void Language(int index) {
        const int previous = core->Language().Index();
        core->Language().Set(index);
        main->SetProgramLanguage(previous);
    }
    bool Connect() {
        MenuAction("Connect1")->trigger();
        if (!WaitForSignal(core.get(), &ClientCore::LoginAccepted, 3000))
            return false;
        display.Appear();
        if (!WaitForSignal(core.get(), &ClientCore::DisplayFirmwareInfoArrived, 3000))
            return false;
        core->StatusPoll();
        if (!LimiterAppears())
            return false;
        core->StatusPoll();
        return WaitForSignal(core.get(), &ClientCore::LimiterStatusArrived, 3000) && Settle();
    }
    bool Answered(const std::function<bool()>& done) {
        return done() || WaitForSignal(core.get(), &ClientCore::MessageArrived, 3000, done);
    }
    Entries CaptionEntries() const {
        Entries e;
        main->Captions().ForEachEntry(
            [&e](const LanguageEntry& entry) { e.all.push_back(&entry); });
        // The update windows take their texts when the language changes.
        for (const LanguageEntry* u :
             {&update::txt::InternetUpdates, &update::txt::AutoCheck, &update::txt::UseProxy,
              &update::txt::Port, &update::txt::CheckNow, &update::txt::UpdatesAvailable,
              &update::txt::ClientUpdatesAvailable, &update::txt::FirmwareUpdatesAvailable,
              &update::txt::Close, &update::txt::WhatIsNew, &update::txt::DownloadCaption,
              &update::txt::Downloading, &update::txt::Cancel})
            e.all.push_back(u);
        return e;
    }
};

// One window of the table: how it is opened with its data in and closed, and
// which of its controls show data that keeps the language it was produced in
// (values, dates, events) until the window produces it again.
struct Window {
    const char* name;
    std::function<QWidget*(SweepRig&)> open;
    std::function<void(SweepRig&, QWidget&)> close;
    QStringList data = {}; // object names of data controls
    bool connected = true;
    const char* picture = nullptr; // saved in Dutch, French and German
};

void PrintTo(const Window& w, std::ostream* os) {
    *os << w.name;
}

void Hide(SweepRig&, QWidget& w) {
    w.close();
}

QWidget* ByMenu(SweepRig& rig, const char* action, QWidget& w, const std::function<bool()>& done) {
    rig.MenuAction(action)->trigger();
    return w.isVisible() && rig.Answered(done) ? &w : nullptr;
}

QWidget* OpenEventLog(SweepRig& rig) {
    EventLogDialog& log = rig.main->EventLog();
    auto* toc = Find<QComboBox>(&log, "TOCBox");
    rig.MenuAction("Readsampledata1")->trigger();
    if (!WaitForSignal(&log.Loader(), &LogLoader::Finished, 5000,
                       [toc] { return toc->isEnabled(); }))
        return nullptr;
    bool done = false;
    auto c = QObject::connect(&log.Loader(), &LogLoader::Finished, [&] { done = true; });
    log.TOCBoxSelect(1);
    const bool ok = WaitForSignal(&log.Loader(), &LogLoader::Finished, 5000,
                                  [&] { return done && toc->isEnabled(); });
    QObject::disconnect(c);
    toc->setCurrentIndex(1);
    return ok ? &log : nullptr;
}

QWidget* OpenGraph(SweepRig& rig) {
    if (!OpenEventLog(rig))
        return nullptr;
    SampleGraphWindow& graph = rig.main->SampleGraph();
    Find<QPushButton>(&rig.main->EventLog(), "ShowSamples")->click();
    if (!WaitForSignal(&graph, &SampleGraphWindow::ReadingChanged, 5000,
                       [&graph] { return !graph.Loader().Running(); }))
        return nullptr;
    graph.resize(900, 560);
    return &graph;
}

// The automatic installation after `clicks` presses of Start/Next.
std::function<QWidget*(SweepRig&)> InstallStep(int clicks) {
    return [clicks](SweepRig& rig) -> QWidget* {
        rig.prompts.Script(Prompts::Ok);
        rig.MenuAction("Autoinstall1")->trigger();
        AutoInstallDialog& install = rig.main->AutoInstall();
        for (int i = 0; i < clicks && i < 3; ++i)
            Find<QPushButton>(&install, "StartBut")->click();
        if (clicks > 3) {
            // The maximum level entered: the output is being adjusted.
            auto* level = Find<QLineEdit>(&install.LevelEntry(), "Level");
            level->setText(QStringLiteral("100"));
            Q_EMIT level->returnPressed();
            Find<QPushButton>(&install, "StartBut")->click();
        }
        // Each click reaches the next step.
        return install.isVisible() && install.Procedure().Highlighted() == clicks - 1 ? &install
                                                                                      : nullptr;
    };
}

void CloseInstall(SweepRig& rig, QWidget&) {
    AutoInstallDialog& install = rig.main->AutoInstall();
    install.LevelEntry().close(); // gives the installation window back
    install.Procedure().Reset();
    install.close();
    rig.main->SystemStatus().hide();
}

const Window Windows[] = {
    {"main-idle",
     [](SweepRig& rig) -> QWidget* { return rig.main.get(); },
     [](SweepRig&, QWidget&) {},
     {},
     false},
    {"communications",
     [](SweepRig& rig) -> QWidget* {
         rig.MenuAction("Communications1")->trigger();
         return rig.main->Communications().isVisible() ? &rig.main->Communications() : nullptr;
     },
     Hide,
     {},
     false},
    // The status panels follow through their translation list; the live
    // view writes its values anew with every status report.
    {"main",
     [](SweepRig& rig) -> QWidget* { return rig.main.get(); },
     [](SweepRig&, QWidget&) {},
     {},
     true,
     "main"},
    {"about",
     [](SweepRig& rig) {
         return ByMenu(rig, "About1", rig.main->About(), [&rig] {
             return Find<QLabel>(&rig.main->About(), "GradLabel")->text() != QStringLiteral("-");
         });
     },
     Hide},
    {"busy",
     [](SweepRig& rig) -> QWidget* {
         rig.main->Busy().show();
         return &rig.main->Busy();
     },
     [](SweepRig&, QWidget& w) { w.hide(); }},
    {"graduation",
     [](SweepRig& rig) {
         return ByMenu(rig, "Graduate1", rig.main->Graduation(),
                       [&rig] { return rig.main->Graduation().DateArrived(); });
     },
     Hide},
    {"password",
     [](SweepRig& rig) -> QWidget* {
         rig.main->ServerPassword().show();
         return &rig.main->ServerPassword();
     },
     [](SweepRig&, QWidget& w) { w.hide(); }},
    {"system-status",
     [](SweepRig& rig) -> QWidget* {
         rig.MenuAction("SysStatus")->trigger();
         rig.core->StatusPoll();
         return WaitForSignal(rig.core.get(), &ClientCore::LimiterStatusArrived, 3000)
                    ? &rig.main->SystemStatus()
                    : nullptr;
     },
     Hide},
    {"settings",
     [](SweepRig& rig) {
         return ByMenu(rig, "Systemsettings1", rig.main->Settings(),
                       [&rig] { return rig.main->Settings().ValuesArrived(); });
     },
     // "Yes"/"No" of the configuration is a value, produced when it is read.
     Hide,
     {QStringLiteral("ConfValid")},
     true},
    {"owners",
     [](SweepRig& rig) -> QWidget* {
         rig.main->Owners().OwnerInfoClick(nullptr, true);
         return rig.Answered([&rig] { return rig.main->Owners().Read(); }) ? &rig.main->Owners()
                                                                           : nullptr;
     },
     Hide},
    {"time-slots",
     [](SweepRig& rig) -> QWidget* {
         QWidget* w = ByMenu(rig, "Timeslots1", rig.main->TimeSlots(),
                             [&rig] { return rig.main->TimeSlots().WeekArrived(); });
         if (w)
             rig.main->TimeSlots().Days()->setCurrentIndex(5);
         return w;
     },
     Hide,
     {},
     true},
    {"daylight-saving",
     [](SweepRig& rig) {
         return ByMenu(rig, "DST1", rig.main->DaylightSaving(),
                       [&rig] { return rig.main->DaylightSaving().ReadComplete(); });
     },
     Hide},
    // The date and time are the limiter's clock, written in the language of
    // the moment they arrived.
    {"clock",
     [](SweepRig& rig) -> QWidget* {
         rig.MenuAction("Clock2")->trigger();
         rig.core->StatusPoll();
         return rig.Answered([&rig] { return rig.main->LimiterClock().Ticking(); }) && rig.Settle()
                    ? &rig.main->LimiterClock()
                    : nullptr;
     },
     Hide},
    // The events are listed in the language of the moment they were read.
    {"event-log", OpenEventLog, Hide, {}, true, "event-log"},
    {"sample-graph",
     OpenGraph,
     [](SweepRig& rig, QWidget& w) {
         w.close();
         rig.main->EventLog().close();
     },
     {},
     true,
     "sample-graph"},
    // The days are written again in the new language.
    {"report",
     [](SweepRig& rig) -> QWidget* {
         ReportDialog& report = rig.main->ReportWindow();
         rig.MenuAction("Report1")->trigger();
         return WaitForSignal(&report, &ReportDialog::DaysListed, 5000) ? &report : nullptr;
     },
     Hide},
    {"upload-history",
     [](SweepRig& rig) -> QWidget* {
         rig.MenuAction("Uploadhistory1")->trigger();
         UploadHistory& h = rig.main->Context().history;
         return WaitForSignal(&h, &UploadHistory::LoadingChanged, 3000, [&h] { return h.Cached(); })
                    ? &rig.main->History()
                    : nullptr;
     },
     Hide},
    {"installer-identity",
     [](SweepRig& rig) -> QWidget* {
         rig.MenuAction("InstallerIdentity1")->trigger();
         return &rig.main->Installer();
     },
     Hide},
    {"auto-install", InstallStep(0), CloseInstall},
    {"auto-install-input", InstallStep(1), CloseInstall},
    {"auto-install-amplifier", InstallStep(2), CloseInstall},
    {"auto-install-maximum", InstallStep(3), CloseInstall},
    {"auto-install-calibrating", InstallStep(4), CloseInstall},
    {"level-entry",
     [](SweepRig& rig) -> QWidget* {
         InstallStep(3)(rig);
         return &rig.main->AutoInstall().LevelEntry();
     },
     CloseInstall},
    {"display",
     [](SweepRig& rig) -> QWidget* {
         DisplayDialog& dialog = rig.main->DisplayUnit();
         rig.MenuAction("Display1")->trigger();
         return rig.Answered([&dialog] { return !dialog.Reading().PanelVisible(); }) ? &dialog
                                                                                     : nullptr;
     },
     Hide},
    {"internet-updates",
     [](SweepRig& rig) -> QWidget* {
         rig.main->Updates().Settings().show();
         return &rig.main->Updates().Settings();
     },
     Hide},
    {"client-update-available",
     [](SweepRig& rig) -> QWidget* {
         rig.main->Updates().ClientNotice().show();
         return &rig.main->Updates().ClientNotice();
     },
     Hide},
    {"firmware-update-available",
     [](SweepRig& rig) -> QWidget* {
         rig.main->Updates().FirmwareNotice().show();
         return &rig.main->Updates().FirmwareNotice();
     },
     Hide},
    {"whats-new",
     [](SweepRig& rig) -> QWidget* {
         rig.main->Updates().WhatsNew().show();
         return &rig.main->Updates().WhatsNew();
     },
     Hide},
    // The download's status is set as the download goes.
    {"download",
     [](SweepRig& rig) -> QWidget* {
         update::DownloadWindow& d = rig.main->Updates().Download();
         d.show();
         d.SetStatus(rig.core->Text(update::txt::Downloading));
         d.SetProgress(1572864, 4194304);
         return &d;
     },
     [](SweepRig&, QWidget& w) { w.hide(); },
     {QStringLiteral("StatusLabel")}},
};

// The order of languages that passes every ordered pair once.
constexpr int Walk[] = {English, Dutch,  French,  German, English, French, Dutch,
                        German,  French, English, German, Dutch,   English};

const char* const Suffix[] = {"", "nl", "fr", "de"};

void Fits(QWidget& w, const std::string& what) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!w.inherits("QMainWindow") && !w.inherits("lmt::client::SampleGraphWindow"))
        w.adjustSize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(test::Screenshots::CutOff(w), QStringList()) << what;
    // A label that shows "not now" by being disabled stays readable.
    for (QLabel* l : w.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->isEnabled() || l->text().isEmpty())
            continue;
        const QPalette& p = l->palette();
        EXPECT_GE(ContrastRatio(p.color(QPalette::Disabled, QPalette::WindowText),
                                p.color(QPalette::Disabled, QPalette::Window)),
                  MinimumTextContrast)
            << what << ": " << l->objectName().toStdString();
    }
}

class LanguageSweep : public ::testing::TestWithParam<Window> {};

TEST_P(LanguageSweep, FitsAndFollowsEveryLanguage) {
    const Window& window = GetParam();
    SweepRig rig;
    rig.main->resize(640, 400);
    if (window.connected) {
        ASSERT_TRUE(rig.Connect());
    }
    const Entries entries = rig.CaptionEntries();

    // Opened in each language.
    std::array<Texts, 4> direct, items;
    std::array<QStringList, 4> prompts;
    for (int language : {English, Dutch, French, German}) {
        rig.Language(language);
        rig.prompts.ClearLog();
        QWidget* w = window.open(rig);
        ASSERT_TRUE(w) << window.name << " " << language;
        const std::string what = std::string(window.name) + " in " + Suffix[language];
        // The boxes on the way speak the language too.
        for (const auto& box : rig.prompts.Log()) {
            prompts[size_t(language)] << box.caption << box.text;
        }
        Fits(*w, what);
        direct[size_t(language)] = Collect(*w);
        items[size_t(language)] = CollectItems(*w);
        if (window.picture && language != English)
            rig.shots.Save(*w, QStringLiteral("%1-%2").arg(QString::fromLatin1(window.picture),
                                                           QString::fromLatin1(Suffix[language])));
        window.close(rig, *w);
        if (language == English)
            continue;
        Texts shown = direct[size_t(language)], inEnglish = direct[English];
        shown.insert(items[size_t(language)].begin(), items[size_t(language)].end());
        inEnglish.insert(items[English].begin(), items[English].end());
        for (const auto& [control, text] : shown) {
            const auto english = inEnglish.find(control);
            if (english == inEnglish.end() || english->second != text || !HasWords(text))
                continue;
            if (entries.SameIn(text, language) || SameByNature.contains(text))
                continue;
            ADD_FAILURE() << what << ": " << control.toStdString() << " still reads '"
                          << text.toStdString() << "'";
        }
        for (const QString& text : prompts[size_t(language)])
            EXPECT_TRUE(!prompts[English].contains(text) || !HasWords(text) ||
                        entries.SameIn(text, language))
                << what << ": a box still reads '" << text.toStdString() << "'";
    }

    // Switched while open, through every pair of languages.
    rig.Language(English);
    QWidget* w = window.open(rig);
    ASSERT_TRUE(w);
    for (size_t step = 1; step < std::size(Walk); ++step) {
        rig.Language(Walk[step]);
        const Texts switched = Collect(*w);
        const Texts& expected = direct[size_t(Walk[step])];
        for (const auto& [control, text] : expected) {
            if (std::any_of(window.data.begin(), window.data.end(),
                            [&](const QString& d) { return control.split(u'/').contains(d); }))
                continue;
            const auto got = switched.find(control);
            EXPECT_TRUE(got != switched.end() && got->second == text)
                << window.name << " from " << Suffix[Walk[step - 1]] << " to " << Suffix[Walk[step]]
                << ": " << control.toStdString() << " reads '"
                << (got == switched.end() ? "(gone)" : got->second.toStdString())
                << "', opened directly '" << text.toStdString() << "'";
        }
    }
    window.close(rig, *w);
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, LanguageSweep, ::testing::ValuesIn(Windows),
                         [](const ::testing::TestParamInfo<Window>& info) {
                             QString name = QString::fromLatin1(info.param.name);
                             return name.remove(QLatin1Char('-')).toStdString();
                         });

// The service dialog speaks English only; it fits its texts.
TEST(LanguageSweepService, FitsInEnglish) {
    SweepRig rig;
    ASSERT_TRUE(rig.Connect());
    ServiceDialog& service = rig.main->Service();
    service.Open();
    ASSERT_TRUE(WaitForSignal(&service.Reader(), &NoteReader::Listed, 3000));
    auto* pages = Find<QTabWidget>(&service, "PageControl");
    for (int page :
         {ServiceDialog::NotesPage, ServiceDialog::MemoryPage, ServiceDialog::ServicePage}) {
        pages->setCurrentIndex(page);
        ASSERT_TRUE(rig.Settle());
        Fits(service, "service page " + std::to_string(page));
    }
    service.close();
}

} // namespace
