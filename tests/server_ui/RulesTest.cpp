// The computing parts of the windows, without widgets.
#include <core/ServerSettings.h>
#include <ui/BindingRules.h>
#include <ui/MonitorBuffer.h>
#include <ui/PasswordRules.h>
#include <ui/ServiceCode.h>
#include <ui/ServiceMode.h>
#include <ui/TrayController.h>

#include <gtest/gtest.h>

using namespace lmt::server;

// UsableServiceCode returns the built-in code when the given word is empty or holds a tab, and
// keeps any other word, including one with a space.
TEST(ServiceCode, BuiltInWordIsTwelvePrintableCharacters) {
    const QString word = QString::fromLatin1(ServerSettings::DefaultServiceCode);
    EXPECT_EQ(word.size(), 12);
    EXPECT_EQ(UsableServiceCode(word), word);
    EXPECT_EQ(UsableServiceCode(QString()), word);
    EXPECT_EQ(UsableServiceCode(QStringLiteral("ab\tc")), word);
    EXPECT_EQ(UsableServiceCode(QStringLiteral("my word")), QStringLiteral("my word"));
}

// AddEnabled(text, target, other) is false for empty text, for a word already in either list when
// letter case is ignored, or when the target list has ten entries. A full other list does not
// block it, and a prefix of a listed word is not a duplicate.
TEST(PasswordRules, AddEnabled) {
    const QStringList ten = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    struct Case {
        const char* text;
        QStringList target, other;
        bool enabled;
    } const cases[] = {
        {"", {}, {}, false},
        {"secret", {}, {}, true},
        {"secret", {"secret"}, {}, false},
        {"Secret", {"sECRET"}, {}, false}, // letter case ignored
        {"secret", {}, {"SECRET"}, false}, // also the other list
        {"secret", ten, {}, false},        // the list is full
        {"secret", {}, ten, true},
        {"secre", {"secret"}, {}, true},
    };
    // On failure the case's text and target list are printed, so the row that failed can be found.
    for (const Case& c : cases)
        EXPECT_EQ(AddEnabled(QString::fromLatin1(c.text), c.target, c.other), c.enabled)
            << c.text << " target " << c.target.join(',').toStdString();
}

// BindingsChanged compares the two lists as sets: order does not matter, and an empty bound list
// differs from any non-empty checked one.
TEST(BindingRules, ChangedWhenTheSetsDiffer) {
    struct Case {
        QStringList bound, checked;
        bool changed;
    } const cases[] = {
        {{"127.0.0.1"}, {"127.0.0.1"}, false},
        {{}, {"127.0.0.1"}, true}, // no binding now
        {{"127.0.0.1"}, {"127.0.0.1", "10.0.0.2"}, true},
        {{"127.0.0.1", "10.0.0.2"}, {"127.0.0.1"}, true},
        {{"10.0.0.2", "127.0.0.1"}, {"127.0.0.1", "10.0.0.2"}, false}, // order does not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(BindingsChanged(c.bound, c.checked), c.changed)
            << c.bound.join(',').toStdString() << " / " << c.checked.join(',').toStdString();
}

// One client gives "1 client active"; two or more give the plural "clients".
TEST(TrayTip, ByClientCount) {
    EXPECT_EQ(TrayTip(0), QStringLiteral("LMT9 Communication server"));
    EXPECT_EQ(TrayTip(1), QStringLiteral("LMT9 Communication server; 1 client active"));
    EXPECT_EQ(TrayTip(2), QStringLiteral("LMT9 Communication server; 2 clients active"));
    EXPECT_EQ(TrayTip(3), QStringLiteral("LMT9 Communication server; 3 clients active"));
    for (int n = 0; n <= 3; ++n)
        EXPECT_LE(TrayTip(n).size(), 63); // the notification area's limit
}

// TX count first, then RX, separated by "; ".
TEST(ServiceCaption, Counters) {
    EXPECT_EQ(ServiceCaption(0, 0), QStringLiteral("TX: 0; RX: 0"));
    EXPECT_EQ(ServiceCaption(12, 3), QStringLiteral("TX: 12; RX: 3"));
}

// A buffer of capacity 3. Add's second argument true keeps a line raw, false has it translated
// when Take is called. Take joins the lines with "\n" and empties the buffer.
TEST(MonitorBuffer, TranslatesWhenTakenAndKeepsTheNewest) {
    MonitorBuffer buffer(3);
    buffer.Add(QStringLiteral("RX: $F9"), false);
    buffer.Add(QStringLiteral("TX: $FA"), true);
    EXPECT_EQ(buffer.Take(), QStringLiteral("Receive ACK\nTX: $FA"));
    EXPECT_TRUE(buffer.Empty());
    for (int i = 0; i < 10; ++i)
        buffer.Add(QString::number(i), false);
    // Ten adds into three places: the newest three stay and 10 - 3 = 7 are counted as dropped. The
    // two lines taken earlier do not count.
    EXPECT_EQ(buffer.Size(), 3);
    EXPECT_EQ(buffer.Dropped(), 7);
    EXPECT_EQ(buffer.Take(), QStringLiteral("7\n8\n9"));
}

// With service mode false the frame is translated; with true the input comes back unchanged.
TEST(MonitorLineText, RawInServiceMode) {
    const QString alive = QStringLiteral("< $FD $01 $8A $03 $F3 $FF ");
    EXPECT_EQ(MonitorLineText(alive, false), QStringLiteral("Send to all: Alive"));
    EXPECT_EQ(MonitorLineText(alive, true), alive);
}
