/*
 * Enciphers and deciphers password texts and computes the login handshake response. EncodePassword
 * packs the text, its length, its MD5 and random padding into an L-byte block. It hashes the
 * block's hex form, XORs the block with one of five table rows, and outputs the block's hex
 * followed by the digest's hex. ExtractData tries each row until the digest matches, then follows
 * the length bytes to the text and checks the text's own MD5. Calculatepass rotates the key and
 * the challenge 32 times and mixes key letters through ShuffleData.
 */
#include "Cipher.h"

#include "Conversions.h"
#include "FixedValues.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <optional>

namespace lmt {

namespace {

QByteArray Md5(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

// n / d rounded to the nearest integer, halves to even (n, d >= 0, d > 0).
int RoundHalfEven(int n, int d) {
    // For example, 5/2 gives q = 2 and twice = 2 = d, and q is even, so the result stays 2. For
    // 7/2, q = 3 is odd, so it becomes 4.
    int q = n / d;
    const int twice = 2 * (n % d);
    if (twice > d || (twice == d && (q % 2) == 1))
        ++q;
    return q;
}

// Two characters to a byte; a pair that is not a hexadecimal number reads as 0.
uint8_t HexPair(QChar high, QChar low) {
    const auto h = HexDigitValue(high);
    const auto l = HexDigitValue(low);
    return (!h || !l) ? 0 : uint8_t(*h * 16 + *l);
}

QByteArray HexUpper(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

void XorRow(QByteArray& block, int row) {
    const auto& table = fixed::CipherXorTable[size_t(row)];
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(uint8_t(block[i]) ^ table[size_t(i)]);
}

uint32_t SystemRandom(uint32_t bound) {
    return QRandomGenerator::system()->bounded(bound);
}

} // namespace

QString EncodePassword(const QByteArray& text, int blockLength, const RandomBelow& random) {
    const RandomBelow draw = random ? random : RandomBelow(SystemRandom);
    const int L = std::min(blockLength, CipherMaxBlock);
    const int n = int(text.size());
    // The fixed part is 61 bytes: a, n, b, c and d bytes plus the 16-byte MD5 make 21, and the
    // three pads of at least 10 plus the 40 in d's formula make the rest. The check leaves g at 1
    // or more.
    if (n + 61 >= L)
        return {};
    const int g = L - 61 - n;
    const int r1 = int(draw(10));
    // r2 starts at 1, so s is never zero.
    const int r2 = 1 + int(draw(9));
    const int r3 = int(draw(10));
    const int r4 = int(draw(10));
    const int s = r1 + r2 + r3 + r4;
    // The spare bytes g are shared among the pads in proportion to r1..r4, and d takes the
    // remainder so the block fills L. For example, L = 261 and n = 10 give g = 190. With r = 3, 5,
    // 2, 0, that yields a = 67, b = 105, c = 48, d = 10.
    const int a = RoundHalfEven(r1 * g, s) + 10;
    const int b = RoundHalfEven(r2 * g, s) + 10;
    const int c = RoundHalfEven(r3 * g, s) + 10;
    const int d = (g + 40 - a - b - c) & 0xFF;

    auto fill = [&](QByteArray& block, int count) {
        for (int i = 0; i < count; ++i)
            block.append(char(draw(256)));
    };
    QByteArray block;
    block.reserve(L);
    block.append(char(a));
    fill(block, a);
    block.append(char(n));
    block.append(char(b));
    fill(block, b);
    block.append(text);
    block.append(char(c));
    fill(block, c);
    block.append(Md5(text));
    block.append(char(d));
    fill(block, d);
    Q_ASSERT(block.size() == L);

    // The digest covers the block before the XOR, so the decoder must undo the XOR before it can
    // compare.
    const QByteArray digest = Md5(HexUpper(block));
    // The row is not written anywhere; ExtractData finds it by trying all five rows.
    XorRow(block, int(draw(5)));
    return QString::fromLatin1(HexUpper(block) + HexUpper(digest));
}

bool ExtractData(const QString& cipherText, QByteArray& text) {
    text.clear();
    const int length = int(cipherText.size());
    // The shortest accepted input, 122 digits, gives L = 45. The last 32 digits are always the
    // digest.
    if (length % 2 != 0 || length <= 121)
        return false;
    const int L = (length - 32) / 2;
    // The table has rows of 261 bytes; a longer block cannot be one of ours.
    if (L > CipherMaxBlock)
        return false;

    QByteArray digest(16, '\0');
    for (int i = 0; i < 16; ++i)
        digest[i] = char(HexPair(cipherText[2 * L + 2 * i], cipherText[2 * L + 2 * i + 1]));
    QByteArray raw(L, '\0');
    for (int i = 0; i < L; ++i)
        raw[i] = char(HexPair(cipherText[2 * i], cipherText[2 * i + 1]));

    std::optional<QByteArray> found;
    for (int row = 0; row < 5 && !found; ++row) {
        QByteArray block = raw;
        XorRow(block, row);
        if (Md5(HexUpper(block)) == digest)
            found = block;
    }
    if (!found)
        return false;

    // Every offset comes from the block itself: check each against its size.
    const QByteArray& block = *found;
    auto at = [&](int i) { return int(uint8_t(block[i])); };
    const int a = at(0);
    // Each test keeps the next index read below L. For example, 2 + a < L keeps the b byte at 2 +
    // a inside the block.
    if (2 + a >= L)
        return false;
    const int n = at(1 + a);
    const int b = at(2 + a);
    const int textStart = 3 + a + b;
    if (textStart + n >= L)
        return false;
    const int c = at(textStart + n);
    const int digestStart = textStart + n + 1 + c;
    if (digestStart + 16 > L)
        return false;
    const QByteArray candidate = block.mid(textStart, n);
    // A block whose outer digest matched but whose length bytes point at the wrong span fails
    // here.
    if (Md5(candidate) != block.mid(digestStart, 16))
        return false;
    text = candidate;
    return true;
}

QChar ShuffleData(QChar letter, int number) {
    const ushort u = letter.unicode();
    int v = 0;
    if (u >= 'A' && u <= 'Z')
        v = u - 'A';
    else if (u >= 'a' && u <= 'z')
        v = u - 'a' + 26;
    else
        return letter;
    // Letters are numbered A..Z as 0..25 and a..z as 26..51. After the XOR, the value is lowered
    // by the modulus while it is above it, and a negative value is clamped to 0.
    v ^= number;
    const int m = fixed::HandshakeModulus;
    while (v > m)
        v -= m;
    if (v < 0)
        v = 0;
    return v < 26 ? QChar(char16_t('A' + v)) : QChar(char16_t('a' + v - 26));
}

QString Calculatepass(const QString& challenge, const QString& key) {
    constexpr int N = 32;
    if (challenge.size() != N || key.size() != N)
        return {};
    QString r = key;
    QString q = challenge;
    for (int round = 0; round < N; ++round) {
        // Each round shifts r right by one and feeds q's last character into r[0], then shifts q,
        // leaving q[0] in place. The character pushed out of r decides whether the mix steps run.
        const QChar x = r[N - 1];
        for (int j = N - 1; j >= 1; --j)
            r[j] = r[j - 1];
        r[0] = q[N - 1];
        for (int j = N - 1; j >= 1; --j)
            q[j] = q[j - 1];
        if (x >= QLatin1Char('A') && x <= QLatin1Char('Z')) {
            for (const fixed::MixStep& step : fixed::HandshakeMix) {
                // A negative step number means the pushed-out letter's own code is used as the
                // number.
                const int number = step.number < 0 ? int(x.unicode()) : step.number;
                r[step.position - 1] = ShuffleData(r[step.position - 1], number);
            }
        }
    }
    return r;
}

QString Calculatepass(const QString& challenge) {
    return Calculatepass(challenge, QString::fromLatin1(fixed::HandshakeKey));
}

} // namespace lmt
