/*
 * Tests drive the main window through its named actions and child widgets, against an in-memory
 * limiter on a DeviceLine whose time comes from a ManualClock, with ScriptedPrompts recording each
 * message box and answering with scripted buttons. Gui builds the window, optionally after writing
 * INI text to the settings path so a test can start from a stored language or port. A test
 * triggers an action, finds the tool window and its controls by object name, acts on them, then
 * checks widget text, fields of the window's ConfigImage, values stored in the INI file, or the
 * commands written to the line. Transfers and port tests run through the event loop, so tests wait
 * on their Finished signals before checking results.
 */
#include "DeviceLine.h"

#include <core/CommandLink.h>
#include <core/ConfigTransfer.h>
#include <core/PortTest.h>
#include <ui/CheckedDatePicker.h>
#include <ui/MainWindow.h>
#include <ui/ProgressWindow.h>
#include <ui/SlotBar.h>
#include <ui/UpDownButtons.h>

#include <IniFile.h>
#include <Wait.h>

#include <support/ManualClock.h>
#include <support/ScriptedPrompts.h>
#include <support/WidgetFinder.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "ConfigTestData.h"

using namespace lmt::config;
using lmt::test::Find;

namespace {

// The main window over an in-memory limiter, with scripted prompts.
struct Gui {
    // Members are destroyed in reverse order, so form goes first, before the line, prompts, clock
    // and folder it uses.
    QTemporaryDir dir;
    lmt::ManualClock clock{testdata::SundayMorning};
    // The line asks the clock for the time, so clock must be declared, and constructed, before it.
    lmt::test67::DeviceLine line{[this] { return clock.Now(); }};
    lmt::ScriptedPrompts prompts;
    // Returned by the window's port lookup each time, so a test can change it between actions.
    QStringList ports;
    std::unique_ptr<MainWindow> form;

    explicit Gui(const QByteArray& ini = {}) {
        // Empty text writes no file, and the window starts from its defaults.
        if (!ini.isEmpty()) {
            QFile f(Settings::PathIn(dir.path()));
            f.open(QIODevice::WriteOnly);
            // The QFile is closed when this block ends, before the window reads the settings.
            f.write(ini);
        }
        MainWindowDeps deps;
        deps.SettingsPath = Settings::PathIn(dir.path());
        deps.Line = &line;
        deps.Messages = &prompts;
        deps.Time = &clock;
        deps.Ports = [this] { return ports; };
        deps.Locale = QLocale(QLocale::English);
        form = std::make_unique<MainWindow>(deps);
        // The window is shown so that visibility and focus checks work.
        form->Link().SetTiming({550, 0}); // unpaced
        form->show();
    }
    template <typename T> T* Find(const char* name) { return lmt::test::Find<T>(form.get(), name); }
    // A control inside one window (several windows have a ComboBox1).
    template <typename T> T* In(const char* window, const char* name) {
        return lmt::test::Find<T>(Find<QWidget>(window), name);
    }
    void Trigger(const char* action) { Find<QAction>(action)->trigger(); }
    QString Ini(const char* section, const char* key) {
        return lmt::IniFile(Settings::PathIn(dir.path()))
            .ReadString(section, key, QStringLiteral("<none>"));
    }
};

} // namespace

TEST(Gui, PortWindowWithNoPorts) {
    // The stored port is ttyOLD, which the empty list of ports no longer offers.
    Gui g("[LMT]\nInit=TRUE\n[Program]\nLanguage=English\nCommunication=ttyOLD\n");
    g.Trigger("ConnectionPort");
    QWidget* com = g.Find<QWidget>("TComForm");
    ASSERT_TRUE(com->isVisible());
    // The main window is disabled while a tool window is open.
    EXPECT_FALSE(g.form->isEnabled());
    EXPECT_EQ(g.In<QComboBox>("TComForm", "ComboBox1")->currentText(),
              QStringLiteral("No port available!"));
    EXPECT_FALSE(g.In<QPushButton>("TComForm", "Button1")->isEnabled());
    com->close();
    EXPECT_TRUE(g.form->isEnabled());
    // Closing with no port to choose keeps the stored port, both in the window and in the file.
    EXPECT_EQ(g.form->PortName(), QStringLiteral("ttyOLD"));
    EXPECT_EQ(g.Ini("Program", "Communication"), QStringLiteral("ttyOLD"));
}

TEST(Gui, PortWindowFallsBackToTheFirstPortAndStoresIt) {
    // No settings file, so no stored port: the window falls back to the first port in the list.
    Gui g;
    g.ports = {QStringLiteral("ttyS0"), QStringLiteral("ttyUSB0")};
    g.Trigger("ConnectionPort");
    EXPECT_EQ(g.In<QComboBox>("TComForm", "ComboBox1")->currentText(),
              QStringLiteral("ttyS0")); // COM1 is gone
    EXPECT_TRUE(g.In<QPushButton>("TComForm", "Button1")->isEnabled());
    // Index 1 is ttyUSB0; closing the window stores the choice.
    g.In<QComboBox>("TComForm", "ComboBox1")->setCurrentIndex(1);
    g.Find<QWidget>("TComForm")->close();
    EXPECT_EQ(g.form->PortName(), QStringLiteral("ttyUSB0"));
    EXPECT_EQ(g.Ini("Program", "Communication"), QStringLiteral("ttyUSB0"));
}

TEST(Gui, PortTestFindsTheLimiterOrOffersRetry) {
    Gui g;
    g.ports = {QStringLiteral("sim")};
    g.Trigger("ConnectionPort");
    QPushButton* test = g.In<QPushButton>("TComForm", "Button1");
    QSignalSpy done(&g.form->PortTester(), &PortTest::Finished);
    test->click();
    // Finished may already have been emitted during the click, hence the count check before
    // waiting.
    ASSERT_TRUE(done.count() == 1 || done.wait(3000));
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_TRUE(test->isEnabled());
    ASSERT_EQ(g.prompts.Log().size(), 1);
    EXPECT_EQ(g.prompts.Log()[0].caption, QStringLiteral("Communicationtest results"));
    EXPECT_EQ(g.prompts.Log()[0].text, QStringLiteral("LMT6/7RX Found!"));
    EXPECT_EQ(g.prompts.Log()[0].kind, lmt::Prompts::Kind::Information);
    // The test closes the line again when it is done.
    EXPECT_FALSE(g.line.IsOpen());

    // A limiter that stays silent: a warning with Retry; retried once, then Cancel.
    g.prompts.ClearLog();
    ASSERT_TRUE(g.line.device.SetFaults(QStringLiteral("silent")));
    g.prompts.Script(lmt::Prompts::Retry);
    // Answers for the two warnings: Retry the first, Cancel the second.
    g.prompts.Script(lmt::Prompts::Cancel);
    done.clear();
    test->click();
    ASSERT_TRUE(done.count() == 1 || done.wait(4000));
    EXPECT_FALSE(done.first().first().toBool());
    // The log was cleared above, so these two entries are the silent run's two warnings.
    ASSERT_EQ(g.prompts.Log().size(), 2);
    EXPECT_EQ(g.prompts.Log()[1].text, QStringLiteral("No communication with LMT..."));
    EXPECT_EQ(g.prompts.Log()[1].kind, lmt::Prompts::Kind::Warning);
    EXPECT_EQ(g.prompts.Log()[1].buttons, lmt::Prompts::Retry | lmt::Prompts::Cancel);
    // Three queries: one from the first test and two from the silent run, its first try and the
    // one retry.
    EXPECT_EQ(g.line.Written().count(":RD30"), 3);
}

TEST(Gui, SwitchingToDutch) {
    Gui g;
    g.Trigger("ConfigTimeSlots");
    auto* copy = g.In<QComboBox>("TTimeSlots", "ComboBox1");
    // Choosing a day in the copy box, so the switch can be seen to empty it.
    copy->setCurrentIndex(3);
    g.Find<QWidget>("TTimeSlots")->close();

    g.Trigger("LangNL");
    EXPECT_EQ(g.form->windowTitle(), QStringLiteral("LMT6RX/ LMT7RX Configuratiesoftware"));
    EXPECT_EQ(g.Find<QAction>("FileLoad")->text(), QStringLiteral("Laden"));
    EXPECT_EQ(g.Find<QAction>("About")->text(), QStringLiteral("Meer"));
    EXPECT_EQ(g.Find<QWidget>("TAboutInfo")->windowTitle(), QStringLiteral("Informatie"));
    EXPECT_TRUE(g.Find<QAction>("LangNL")->isChecked());
    EXPECT_FALSE(g.Find<QAction>("LangEN")->isChecked());
    EXPECT_EQ(g.In<QLabel>("TTimeSlots", "Label1")->text(), QStringLiteral("Tijdslot1"));
    // The language switch empties the choice and shows a Dutch placeholder instead.
    EXPECT_EQ(copy->currentIndex(), -1); // the choice is emptied
    EXPECT_EQ(copy->placeholderText(), QStringLiteral("Selecteer een dag"));
    // The choice of language is also stored in the settings file.
    EXPECT_EQ(g.Ini("Program", "Language"), QStringLiteral("Dutch"));
}

TEST(Gui, TimeSlotWindowFollowsItsButtonsAndGuards) {
    Gui g;
    // Att3 is Saturday's last slot, which carries over to Sunday's start.
    g.form->Image().Days[6].Att3 = 15; // Saturday
    g.Trigger("ConfigTimeSlots");
    auto* window = g.Find<QWidget>("TTimeSlots");
    auto child = [&](const char* name) { return Find<QWidget>(window, QString::fromLatin1(name)); };
    auto* edit1 = qobject_cast<QLineEdit*>(child("Edit1"));
    EXPECT_EQ(edit1->text(), QStringLiteral("7:00"));
    // A bar's height follows its attenuation: (20 − 15) × 7 = 35 pixels for Saturday's 15.
    EXPECT_EQ(child("TS0")->height(), (20 - 15) * 7); // Sunday starts with Saturday's end
    EXPECT_EQ(child("TS1")->toolTip(),
              QStringLiteral("TimeSlot 1 from 7:00 to 19:00 attenuation: 0 dB"));

    auto* upDown1 = qobject_cast<UpDownButtons*>(child("UpDown1"));
    upDown1->UpButton()->click();
    EXPECT_EQ(edit1->text(), QStringLiteral("7:15"));
    // The first bar's width follows the start in quarter hours, three pixels each: 7:15 is 29
    // quarters, so 87 pixels, and the image is updated at once.
    EXPECT_EQ(child("TS0")->width(), 29 * 3);
    EXPECT_EQ(g.form->Image().Days[0].Start1, 29);

    auto* upDown4 = qobject_cast<UpDownButtons*>(child("UpDown4"));
    // Up is refused at 0 dB, the top of the range.
    upDown4->UpButton()->click(); // already 0 dB: refused
    EXPECT_EQ(qobject_cast<QLineEdit*>(child("Edit4"))->text(), QStringLiteral("0 dB"));
    upDown4->DownButton()->click();
    // The minus is U+2212, not a hyphen.
    EXPECT_EQ(qobject_cast<QLineEdit*>(child("Edit4"))->text(), QString::fromUtf8("\u22121 dB"));
    EXPECT_EQ(upDown4->Position(), -1);

    // The bars' colours follow their attenuation, whatever slot they are.
    auto colour = [&](const char* bar) { return qobject_cast<SlotBar*>(child(bar))->Colour(); };
    // Sunday's second slot holds attenuation 5 here.
    EXPECT_EQ(colour("TS2"), AttenuationColour(5));
    EXPECT_NE(colour("TS1"), colour("TS2"));
    g.form->Image().Days[0].Att3 = 5;
    // Any button click redraws every bar from the image, so the direct change to Att3 shows up.
    upDown4->UpButton()->click(); // redraws
    // Bar 3 now has bar 2's attenuation and so its colour.
    EXPECT_EQ(colour("TS3"), colour("TS2"));
}

TEST(Gui, BypassWindowDates) {
    Gui g;
    ConfigImage& image = g.form->Image();
    // Period 0's dates lie before what the pickers allow.
    image.Bypass[0] = {QDate(1999, 5, 1), QDate(2005, 1, 1), true}; // outside the pickers
    image.Bypass[1] = {QDate(2006, 1, 1), QDate(2006, 3, 1), true};
    g.Trigger("ConfigBypass");
    auto* window = g.Find<QWidget>("TBypass");
    auto picker = [&](int n) {
        return Find<CheckedDatePicker>(window, QStringLiteral("DateTimePicker%1").arg(n));
    };
    // Out-of-range dates are shown as 1 December 2004, unticked; picker 21, period 0's end,
    // follows the tick and is disabled.
    EXPECT_EQ(picker(1)->Date(), QDate(2004, 12, 1));
    EXPECT_FALSE(picker(1)->Checked());
    EXPECT_FALSE(picker(21)->isEnabled());

    // Picker N is period N's start and picker 20 + N its end.
    picker(2)->Edit()->setDate(QDate(2006, 7, 14)); // as the user does
    // A start past the end moves the end to the day after the start, and the start becomes the
    // end's minimum.
    EXPECT_EQ(picker(22)->Date(), QDate(2006, 7, 15));
    EXPECT_EQ(picker(22)->Minimum(), QDate(2006, 7, 14));
    picker(3)->Box()->click(); // enable period 3
    EXPECT_TRUE(picker(23)->isEnabled());
    picker(2)->Box()->click(); // disable period 2
    EXPECT_FALSE(picker(22)->isEnabled());
    window->close();
    // On close, period 0 is stored as shown, with its end the day after its start, and disabled.
    EXPECT_EQ(image.Bypass[0], (BypassPeriod{QDate(2004, 12, 1), QDate(2004, 12, 2), false}));
    // Period 1 keeps its new dates though its box was unticked.
    EXPECT_EQ(image.Bypass[1], (BypassPeriod{QDate(2006, 7, 14), QDate(2006, 7, 15), false}));
    EXPECT_TRUE(image.Bypass[2].Enabled);
}

TEST(Gui, BypassRowsGreyBothDatesOfAnUntickedPeriod) {
    Gui g;
    ConfigImage& image = g.form->Image();
    image.Bypass[0] = {QDate(2006, 1, 1), QDate(2006, 3, 1), true};
    image.Bypass[1] = {QDate(2006, 1, 1), QDate(2006, 3, 1), false};
    g.Trigger("ConfigBypass");
    auto* window = g.Find<QWidget>("TBypass");
    auto picker = [&](int n) {
        return Find<CheckedDatePicker>(window, QStringLiteral("DateTimePicker%1").arg(n));
    };
    EXPECT_TRUE(picker(1)->Edit()->isEnabled());
    // Unticked period 2 has its date edit greyed.
    EXPECT_FALSE(picker(2)->Edit()->isEnabled());
    // The box stays enabled so the period can be ticked again.
    EXPECT_TRUE(picker(2)->Box()->isEnabled()); // the tick stays to be given
    picker(2)->Box()->click();
    EXPECT_TRUE(picker(2)->Edit()->isEnabled());
    // Ticking also enables the period's end, picker 22.
    EXPECT_TRUE(picker(22)->isEnabled());
    picker(1)->Box()->click();
    EXPECT_FALSE(picker(1)->Edit()->isEnabled());
    for (const char* name : {"FromHeading1", "FromHeading2"})
        EXPECT_EQ(Find<QLabel>(window, QLatin1String(name))->text(), QStringLiteral("From"));
    for (const char* name : {"ToHeading1", "ToHeading2"})
        EXPECT_EQ(Find<QLabel>(window, QLatin1String(name))->text(), QStringLiteral("To"));
    window->close();
}

TEST(Gui, DstWindowNoTimeCorrection) {
    Gui g;
    g.Trigger("ConfigDST");
    auto* window = g.Find<QWidget>("TDSTForm");
    auto* years = Find<QComboBox>(window, "ComboBox1");
    auto* starts = Find<QComboBox>(window, "ComboBox2");
    auto* ends = Find<QComboBox>(window, "ComboBox3");
    // 35 years, the last being "2059+".
    EXPECT_EQ(years->count(), 35);
    EXPECT_EQ(years->itemText(34), QStringLiteral("2059+"));
    EXPECT_EQ(starts->currentText(), QStringLiteral("March"));
    EXPECT_EQ(ends->currentText(), QStringLiteral("October"));

    starts->setCurrentIndex(9);
    // setCurrentIndex does not emit activated, which only a user's choice does, so the test emits
    // it as the window would see it.
    Q_EMIT starts->activated(9);
    EXPECT_FALSE(ends->isEnabled());
    EXPECT_EQ(ends->currentIndex(), -1);
    EXPECT_EQ(ends->placeholderText(), QStringLiteral("No time correction"));
    // This start choice disables the end box and turns the first rule off in the image.
    EXPECT_FALSE(g.form->Image().Dst[0].Enabled);

    starts->setCurrentIndex(2);
    Q_EMIT starts->activated(2);
    EXPECT_TRUE(ends->isEnabled());
    // Choosing a start again brings back the end month it had before.
    EXPECT_EQ(ends->currentText(), QStringLiteral("October"));
    EXPECT_TRUE(g.form->Image().Dst[0].Enabled);
}

TEST(Gui, DownloadShowsProgressAndFillsTheImage) {
    Gui g;
    // A status of 3 on the limiter, which the system window later shows as the error code.
    g.line.device.SetStatus(3);
    auto* progress = g.Find<QWidget>("TProg");
    bool progressSeen = false;
    QStringList steps;
    QObject::connect(&g.form->Transfer(), &ConfigTransfer::ProgressAdvanced, [&] {
        // True if the progress window was ever seen showing while the main window was disabled.
        progressSeen = progressSeen || (progress->isVisible() && !g.form->isEnabled());
        const QString step = Find<QLabel>(progress, "StepLabel")->text();
        // Each step text is recorded once, however many advances it spans.
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
    });
    QSignalSpy finished(&g.form->Transfer(), &ConfigTransfer::Finished);
    g.Trigger("ConnectionDownload");
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_TRUE(progressSeen);
    // After the transfer the progress window is hidden and the main window enabled again, but the
    // labels keep their last text.
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(g.form->isEnabled());
    EXPECT_EQ(Find<QLabel>(progress, "Label1")->text(), QStringLiteral("100%"));
    // The window said what ran, and each step of it.
    EXPECT_EQ(Find<QLabel>(progress, "TaskLabel")->text(),
              QStringLiteral("Downloading settings from COM1"));
    EXPECT_EQ(steps, (QStringList{QString::fromUtf8("Reading the identification\u2026"),
                                  QString::fromUtf8("Reading time slots and bypass periods\u2026"),
                                  QString::fromUtf8("Reading the limiter's clock\u2026")}));

    g.Trigger("ConfigSystem");
    auto* info = g.Find<QWidget>("TSystemInfo");
    EXPECT_EQ(Find<QLabel>(info, "Label3")->text(), QStringLiteral("Errorcode: 3"));
    EXPECT_TRUE(Find<QLabel>(info, "Label3")->isVisible());
    EXPECT_EQ(Find<QLabel>(info, "Label1")->text().trimmed(), QStringLiteral("LUMOR Factory"));
}

// The window's download tells the user, in the window's language, which
// values of the limiter's table are out of range.
TEST(Gui, DownloadWarnsOfTableValuesOutOfRange) {
    Gui g("[LMT]\nInit=TRUE\n[Program]\nLanguage=Dutch\n");
    // Pair 3 is Monday's second attenuation here; 99 is above the allowed 20.
    ASSERT_TRUE(g.line.device.SetTablePair(3, "99")); // Monday, attenuation 2
    QSignalSpy finished(&g.form->Transfer(), &ConfigTransfer::Finished);
    g.Trigger("ConnectionDownload");
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_EQ(g.prompts.Log().size(), 1);
    EXPECT_EQ(g.prompts.Log().first().kind, lmt::Prompts::Kind::Warning);
    EXPECT_EQ(g.prompts.Log().first().caption, QStringLiteral("Ongeldige configuratie"));
    // The caption and introduction are Dutch; the field's own message is in English.
    EXPECT_EQ(g.prompts.Log().first().text,
              QStringLiteral("De tabel van de limiter bevat waarden buiten bereik:\n"
                             "Monday time slot 2: attenuation 99 is out of range (0 to 20)"));
    // The warning does not leave the main window disabled.
    EXPECT_TRUE(g.form->isEnabled());
}

// The operator name's edit loses its focus while the window is destroyed;
// its handler must not write through settings that are already gone.
TEST(Gui, DestroyedWhileTheOperatorNameHasFocus) {
    Gui g;
    auto* edit = g.Find<QLineEdit>("OperatorName");
    g.form->activateWindow();
    edit->setFocus();
    // Focus arrives only once the window is active, which takes events, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
    edit->setText(QStringLiteral("Row 2"));
    // Passes if destroying the window while the edit has focus does not crash.
    g.form.reset(); // used to write through the destroyed settings and corrupt the heap
}

// The main window tells what the limiter on the port reported: its type and
// firmware from the identification, and when the settings last came and went.
TEST(Gui, MainWindowShowsWhatTheLimiterReported) {
    Gui g("[LMT]\nInit=TRUE\n[Program]\nLanguage=English\nCommunication=ttyUSB0\n");
    auto value = [&](const char* name) { return g.Find<QLabel>(name)->text(); };
    EXPECT_EQ(value("PortValue"), QStringLiteral("ttyUSB0"));
    // Before any transfer nothing is known of the limiter.
    EXPECT_EQ(value("LimiterValue"), QStringLiteral("Not asked yet"));
    EXPECT_EQ(value("DownloadValue"), QStringLiteral("Not since the program started"));

    g.line.device.SetModel(6);
    QSignalSpy finished(&g.form->Transfer(), &ConfigTransfer::Finished);
    g.Trigger("ConnectionDownload");
    ASSERT_TRUE(finished.wait(5000));
    // The download's time comes from the manual clock: 09:05:07.
    EXPECT_EQ(value("LimiterValue"), QStringLiteral("LMT6RX answers (09:05:07)"));
    EXPECT_EQ(value("ModelValue"), QStringLiteral("LMT6RX"));
    EXPECT_EQ(value("FirmwareValue"), QStringLiteral("V2.31"));
    EXPECT_EQ(value("DownloadValue"), QStringLiteral("15 June 2025, 09:05:07"));
    EXPECT_EQ(value("UploadValue"), QStringLiteral("Not since the program started"));

    // A limiter that stays silent: no answer, the upload failed; the type
    // stays what the port's limiter said last.
    g.clock.AdvanceSecs(60);
    ASSERT_TRUE(g.line.device.SetFaults(QStringLiteral("silent")));
    finished.clear();
    g.Trigger("ConnectionUpload");
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(value("LimiterValue"), QStringLiteral("No answer (09:06:07)"));
    EXPECT_EQ(value("UploadValue"), QStringLiteral("Failed on 15 June 2025, 09:06:07"));
    // A silent limiter does not erase the model reported earlier.
    EXPECT_EQ(value("ModelValue"), QStringLiteral("LMT6RX"));

    // Another port: nothing is known of a limiter there yet.
    g.ports = {QStringLiteral("ttyS0")};
    g.Trigger("ConnectionPort");
    // Closing the port window with the one port offered changes the port to ttyS0.
    g.In<QPushButton>("TComForm", "CloseButton")->click();
    EXPECT_EQ(value("PortValue"), QStringLiteral("ttyS0"));
    EXPECT_EQ(value("LimiterValue"), QStringLiteral("Not asked yet"));
    // A port change forgets what the previous port's limiter said.
    EXPECT_EQ(value("ModelValue"), QStringLiteral("Unknown until a download or upload"));
}

// Every tool window finishes by a visible button that runs the close box's
// steps; the editors' "Write to LMT" closes the same way, then uploads.
TEST(Gui, FinishingButtonsCloseAsTheCloseBoxDoes) {
    Gui g;
    struct Case {
        const char* action;
        const char* window;
        bool write;
    } cases[] = {{"ConfigTimeSlots", "TTimeSlots", true},
                 {"ConfigBypass", "TBypass", true},
                 {"ConfigDST", "TDSTForm", true},
                 {"ConfigSystem", "TSystemInfo", false},
                 {"ConnectionPort", "TComForm", false}};
    ConfigImage& image = g.form->Image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // The tool windows exist before their actions open them, so the pointer taken here stays
        // valid.
        QWidget* window = g.Find<QWidget>(c.window);
        // "Close": the bypass window stores its periods on the way, as on the close box.
        g.Trigger(c.action);
        if (QString::fromLatin1(c.window) == QStringLiteral("TBypass"))
            Find<CheckedDatePicker>(window, "DateTimePicker3")->Box()->click();
        auto* close = Find<QPushButton>(window, "CloseButton");
        // A tool window disables the main window until it closes.
        EXPECT_FALSE(g.form->isEnabled());
        close->click();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(g.form->isEnabled());
        // Only the three editors have a Write button.
        EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("WriteButton")) != nullptr,
                  c.write);
        if (!c.write)
            continue;

        g.Trigger(c.action);
        QSignalSpy finished(&g.form->Transfer(), &ConfigTransfer::Finished);
        // The ":WT" count before the click, to check exactly one upload follows.
        const int uploads = g.line.Written().count(":WT");
        Find<QPushButton>(window, "WriteButton")->click();
        // The Write button closes the window before uploading.
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
        EXPECT_TRUE(finished.first().first().toBool());
        EXPECT_EQ(g.line.Written().count(":WT"), uploads + 1);
        EXPECT_TRUE(g.form->isEnabled());
    }
    // Ticking period 3's box before Close was stored in the image.
    EXPECT_TRUE(image.Bypass[2].Enabled);
    // Each upload said so once.
    EXPECT_EQ(g.prompts.Log().count(), 3);
}
