#include "CodeWordMatcher.h"

#include <gtest/gtest.h>

using lmt::CodeWordMatcher;

TEST(CodeWordMatcher, WholeWordAfterMistakes) {
    struct Case {
        const char* typed;
        int completions;
    } const cases[] = {
        {"abcdef", 1},       // the word
        {"abXdef", 0},       // a wrong letter in the middle
        {"abXdefabcdef", 1}, // ... then the whole word
        {"aabcdef", 1},      // the wrong key is tried as the first letter again
        {"abcdeabcdef", 1},  // the same after five letters
        {"ABCDEF", 0},       // case matters
        {"abcdefabcdef", 2}, // twice
        {"abcdefbcdef", 1},  // a completed word starts over
        {"abcde", 0},        // one letter short
    };
    for (const Case& c : cases) {
        CodeWordMatcher m(QStringLiteral("abcdef"));
        int done = 0;
        for (QChar ch : QString::fromLatin1(c.typed))
            done += m.Feed(ch);
        EXPECT_EQ(done, c.completions) << c.typed;
    }
}

// While typing is not allowed (no device answers), matching keys do not count and a wrong key
// still starts over.
TEST(CodeWordMatcher, KeysCountOnlyWhileAllowed) {
    CodeWordMatcher m(QStringLiteral("abc"));
    EXPECT_FALSE(m.Feed(QLatin1Char('a')));
    EXPECT_FALSE(m.Feed(QLatin1Char('b'), false));
    EXPECT_EQ(m.Position(), 1);
    EXPECT_FALSE(m.Feed(QLatin1Char('x'), false));
    EXPECT_EQ(m.Position(), 0);
    EXPECT_FALSE(m.Feed(QLatin1Char('a'), false));
    EXPECT_EQ(m.Position(), 0);
    for (QChar ch : QStringLiteral("ab"))
        EXPECT_FALSE(m.Feed(ch));
    EXPECT_TRUE(m.Feed(QLatin1Char('c')));
    EXPECT_EQ(m.Position(), 0);
    EXPECT_FALSE(CodeWordMatcher(QString()).Feed(QLatin1Char('a')));
}
