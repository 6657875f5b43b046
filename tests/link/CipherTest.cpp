/*
 * Checks the password cipher and the challenge handshake through their public calls.
 * EncodePassword hides a text in a block of the given size and returns it as hex digits followed
 * by a 32-digit MD5 digest. ExtractData must give the text back or refuse the string. Seeded
 * randomness lets the round-trip cases run on fixed sequences. ShuffleData, Calculatepass and
 * CalculatePassword are checked for the shape of their answers and for client and server agreeing.
 */
#include "Cipher.h"
#include "FixedValues.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

#include <random>

using namespace lmt;

namespace {
// Returns a RandomBelow that yields values in [0, bound). The generator sits behind a shared_ptr,
// so every copy of the returned callable advances the same sequence instead of restarting it.
RandomBelow Seeded(uint32_t seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng](uint32_t bound) { return uint32_t((*rng)() % bound); };
}
} // namespace

TEST(Cipher, EmptyTextRoundTrip) {
    // The line block is 90 bytes: 2 * 90 hex digits plus the 32-digit digest gives 212.
    const QString cipher = EncodePassword({}, PasswordLineBlock);
    EXPECT_EQ(cipher.size(), 212);
    // Prefilled so the test shows that a successful extract replaces the output rather than
    // appending to it.
    QByteArray text("junk");
    EXPECT_TRUE(ExtractData(cipher, text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(Cipher, SizeLimits) {
    // 28 bytes is the most the line block holds; one byte more gives an empty string instead of a
    // cipher.
    EXPECT_EQ(EncodePassword(QByteArray(28, 'x'), PasswordLineBlock).size(), 212);
    EXPECT_TRUE(EncodePassword(QByteArray(29, 'x'), PasswordLineBlock).isEmpty());
    EXPECT_EQ(EncodePassword("secret", PasswordStoreBlock).size(), 554);
    // 554 = 2 * 261 + 32, so a block size of 1000 is cut down to the store block's 261 bytes.
    EXPECT_EQ(EncodePassword("secret", 1000).size(), 554); // capped at 261
    EXPECT_TRUE(EncodePassword(QByteArray(200, 'x'), PasswordStoreBlock).isEmpty());
}

// Many seeds exercise every filler split and every table row.
TEST(Cipher, RoundTripManyTextsAndSeeds) {
    const QByteArray texts[] = {"", "a", "Pa55word", QByteArray(28, 'z'), "\xC3\xA9t\xC3\xA9\x00x"};
    for (uint32_t seed = 0; seed < 60; ++seed) {
        for (const QByteArray& t : texts) {
            for (int block : {PasswordLineBlock, PasswordStoreBlock}) {
                const QString c = EncodePassword(t, block, Seeded(seed));
                // The output length depends only on the block size, not on the text length.
                ASSERT_EQ(c.size(), 2 * block + 32);
                QByteArray back;
                ASSERT_TRUE(ExtractData(c, back)) << seed;
                EXPECT_EQ(back, t);
                ASSERT_TRUE(ExtractData(c.toLower(), back)); // either case reads
            }
        }
    }
}

TEST(Cipher, TwoEncodingsDiffer) {
    const QString a = EncodePassword("same", PasswordLineBlock);
    const QString b = EncodePassword("same", PasswordLineBlock);
    EXPECT_NE(a, b);
    QByteArray ta, tb;
    EXPECT_TRUE(ExtractData(a, ta));
    EXPECT_TRUE(ExtractData(b, tb));
    EXPECT_EQ(ta, "same");
    EXPECT_EQ(tb, "same");
}

TEST(Cipher, AnyChangedDigitFails) {
    const QString c = EncodePassword("admin", PasswordLineBlock, Seeded(3));
    for (int i = 0; i < c.size(); ++i) {
        // Flips one digit at a time, in the masked block and in the digest alike: any digit other
        // than '0' becomes '0', and '0' becomes '1'.
        QString bad = c;
        bad[i] = bad[i] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QByteArray text("x");
        EXPECT_FALSE(ExtractData(bad, text)) << i;
        // A failed extract clears the output rather than leaving the old "x" behind.
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST(Cipher, MalformedInputFails) {
    const QString good = EncodePassword("pw", PasswordLineBlock);
    // 556 = 2 * 262 + 32 describes a block one byte larger than the store block. The extra "00"
    // moves the block/digest boundary, so the digest no longer lines up.
    const QString cases[] = {
        QString(),
        QString(121, QLatin1Char('0')), // too short
        good.left(good.size() - 1),     // odd
        good + QStringLiteral("00"),    // shifted block
        QString(556, QLatin1Char('A')), // block longer than any table row
        QString(212, QLatin1Char('Z')), // not hexadecimal
        QString(212, QChar(0x4E2D)),
    };
    for (const QString& c : cases) {
        QByteArray text;
        EXPECT_FALSE(ExtractData(c, text)) << c.size();
    }
}

// A block whose digest matches but whose offsets point past its end must be
// refused, not read beyond the block.
TEST(Cipher, HostileOffsetsInAValidBlockFail) {
    for (int variant = 0; variant < 3; ++variant) {
        const int L = 90;
        QByteArray block(L, '\0');
        if (variant == 0)
            block[0] = char(200); // a beyond the block
        if (variant == 1) {
            block[0] = 10;
            block[11] = char(250); // n beyond the block
        }
        if (variant == 2) {
            block[0] = 10;
            block[11] = 5;
            block[12] = 10;
            block[23 + 5] = char(70); // c pushes the digest past the end
        }
        // Forges the block the way the checker verifies it. The MD5 is taken over the upper-case
        // hex of the plain block, and the block is then masked byte by byte with the first XOR
        // table row. The digest therefore matches, and only the offset checks can reject the
        // block.
        const QByteArray digest =
            QCryptographicHash::hash(block.toHex().toUpper(), QCryptographicHash::Md5);
        QByteArray xored = block;
        for (int i = 0; i < L; ++i)
            xored[i] = char(uint8_t(xored[i]) ^ fixed::CipherXorTable[0][size_t(i)]);
        const QString c = QString::fromLatin1(xored.toHex().toUpper() + digest.toHex().toUpper());
        QByteArray text;
        EXPECT_FALSE(ExtractData(c, text)) << variant;
    }
}

TEST(Handshake, ShuffleStaysALetter) {
    for (QChar c : QStringLiteral("AZaz")) {
        for (int number = 0; number < 256; ++number) {
            const QChar out = ShuffleData(c, number);
            EXPECT_TRUE((out >= QLatin1Char('A') && out <= QLatin1Char('Z')) ||
                        (out >= QLatin1Char('a') && out <= QLatin1Char('z')));
        }
    }
    // Shift 0 maps a letter to itself; shift 1 moves 'B' back to 'A'.
    EXPECT_EQ(ShuffleData(QLatin1Char('A'), 0), QLatin1Char('A'));
    EXPECT_EQ(ShuffleData(QLatin1Char('a'), 0), QLatin1Char('a')); // 26 stays 26
    EXPECT_EQ(ShuffleData(QLatin1Char('B'), 1), QLatin1Char('A'));
    EXPECT_EQ(ShuffleData(QLatin1Char('5'), 9), QLatin1Char('5')); // not a letter
}

TEST(Handshake, ResponseRules) {
    const QString challenge = QStringLiteral("QwErTyUiOpAsDfGhJkLzXcVbNmQwErTy");
    // Only a challenge of exactly 32 characters gets an answer; 31 or 33 characters give an empty
    // string.
    EXPECT_TRUE(Calculatepass(challenge.left(31)).isEmpty());
    EXPECT_TRUE(Calculatepass(challenge + QLatin1Char('x')).isEmpty());
    // With a key of lower-case letters only nothing is mixed: the answer is the challenge.
    EXPECT_EQ(Calculatepass(challenge, QString(32, QLatin1Char('k'))), challenge);

    const QString r = CalculatePassword(challenge);
    ASSERT_EQ(r.size(), 32);
    EXPECT_NE(r, challenge);
    // CalculatePassword and Calculatepass with its default key must give the same answer, since
    // one side computes what the other side checks.
    EXPECT_EQ(r, Calculatepass(challenge)); // client and server agree
    for (QChar c : r)
        EXPECT_TRUE(c.isLetter());
    QString other = challenge;
    other[5] = QLatin1Char('Z');
    // Changing one character of the challenge must change the answer.
    EXPECT_NE(CalculatePassword(other), r);
}
