/*
 * Checks language choice: SetLanguage takes one column of an entry by index, LanguageFromLocale
 * maps a system locale to a language the program offers, and ProgramLanguage keeps the current
 * index and signals Changed only when it really changes.
 */
#include "Language.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace lmt;

TEST(Language, EntryPicksColumnAndFallsBackToEnglish) {
    const LanguageEntry yes = {"Yes", "Ja", "Oui", "Ja"};
    const LanguageEntry twoOnly = {"Port", "Poort", nullptr, nullptr};
    EXPECT_EQ(SetLanguage(yes, French), "Oui");
    // Index 9 lies past the four columns, so the English text comes back.
    EXPECT_EQ(SetLanguage(yes, 9), "Yes");
    EXPECT_EQ(SetLanguage(twoOnly, German), "Port");
    EXPECT_EQ(SetLanguage(LanguageEntry{"Fran\xC3\xA7"
                                        "ais",
                                        nullptr, nullptr, nullptr},
                          0),
              QString::fromUtf8("Fran\xC3\xA7"
                                "ais"));
}

TEST(Language, FirstStartFromLocale) {
    EXPECT_EQ(LanguageFromLocale(QLocale(QLocale::Dutch, QLocale::Belgium)), Dutch);
    EXPECT_EQ(LanguageFromLocale(QLocale(QLocale::German)), German);
    // The second argument says only two languages are offered, so French is not among them and
    // English is chosen.
    EXPECT_EQ(LanguageFromLocale(QLocale(QLocale::French), 2), English); // a two-language program
    EXPECT_EQ(LanguageFromLocale(QLocale(QLocale::Japanese)), English);
}

TEST(Language, ChangeIsSignalledOnce) {
    ProgramLanguage language(English, 4);
    QSignalSpy spy(&language, &ProgramLanguage::Changed);
    language.Set(Dutch);
    language.Set(Dutch);
    language.Set(7); // out of range -> English
    // Dutch once, then English from the out-of-range 7, are two changes; the repeated Dutch is
    // none.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(language.Index(), English);
}
