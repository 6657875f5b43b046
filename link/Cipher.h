#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <functional>

namespace lmt {

inline constexpr int CipherMaxBlock = 261;
inline constexpr int PasswordLineBlock = 90;   // the client's "LMT PASSWORD: " line
inline constexpr int PasswordStoreBlock = 261; // a record of the password store

// Source of random numbers in [0, bound). The default draws from the system generator;
// tests pass a seeded one.
using RandomBelow = std::function<uint32_t(uint32_t bound)>;

// Enciphers text into 2L + 32 upper-case hex digits, L = min(blockLength, 261).
// Returns an empty string when the text does not fit (length + 61 >= L).
QString EncodePassword(const QByteArray& text, int blockLength, const RandomBelow& random = {});

// Deciphers; false (and text empty) on malformed input or a failed check. Never throws.
bool ExtractData(const QString& cipherText, QByteArray& text);

// The mixing step of the login handshake on one letter; other characters pass unchanged.
QChar ShuffleData(QChar letter, int number);

// 32-letter response to a 32-letter challenge; empty when the challenge is not 32 long.
// Calculatepass is the server's name, CalculatePassword the client's: the same function.
QString Calculatepass(const QString& challenge);
// The same with another key (tests of the mixing rule).
QString Calculatepass(const QString& challenge, const QString& key);
inline QString CalculatePassword(const QString& challenge) {
    return Calculatepass(challenge);
}

} // namespace lmt
