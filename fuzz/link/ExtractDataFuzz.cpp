// ExtractData on arbitrary text. Odd first byte: the bytes as they are. Even:
// a block built from the input and sealed with a matching digest and table row,
// so the parser's offset handling past the digest check is reached.
#include "Cipher.h"
#include "FixedValues.h"

#include <QCryptographicHash>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    QString input;
    if (data[0] & 1) {
        input = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    } else {
        const qsizetype len = std::min<qsizetype>(qsizetype(size - 1), lmt::CipherMaxBlock);
        QByteArray block(reinterpret_cast<const char*>(data + 1), len);
        const QByteArray digest =
            QCryptographicHash::hash(block.toHex().toUpper(), QCryptographicHash::Md5);
        const auto& row = lmt::fixed::CipherXorTable[data[0] % 5];
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(uint8_t(block[i]) ^ row[size_t(i)]);
        input = QString::fromLatin1(block.toHex().toUpper() + digest.toHex().toUpper());
    }
    QByteArray text;
    const bool ok = lmt::ExtractData(input, text);
    if (!ok && !text.isEmpty())
        __builtin_trap();
    return 0;
}
