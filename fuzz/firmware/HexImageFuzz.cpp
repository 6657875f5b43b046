// The firmware file reader on arbitrary files. The first input byte picks a
// mode: odd = the rest is the file as it stands; even = the rest is cut into
// records that get a correct checksum (then maybe damaged), so inputs get past
// the checksum and reach the image.
#include <core/firmware/Bootloader.h>
#include <core/firmware/HexImage.h>

#include <QBuffer>

#include <cstdlib>

namespace {

QByteArray Records(const uint8_t* data, size_t size) {
    QByteArray file;
    size_t pos = 0;
    while (pos + 4 <= size) {
        const uint8_t shape = data[pos++];
        const int type = shape % 8 < 5 ? 0 : shape % 8 - 3; // mostly data, some 02..04
        int count = data[pos++] % 50;                       // up to 49: beyond a line's room
        if (!(shape & 0x10))
            count &= ~1; // mostly whole words
        QByteArray bytes;
        bytes.append(char(count));
        bytes.append(char(data[pos++] & 0x3F)); // addresses around the image
        bytes.append(char(data[pos++] & (shape & 0x20 ? 0xFF : 0xFE)));
        bytes.append(char(type));
        for (int i = 0; i < count && pos < size; ++i)
            bytes.append(char(data[pos++]));
        unsigned sum = 0;
        for (char c : bytes)
            sum += uint8_t(c);
        bytes.append(char(-int(sum)));
        QByteArray line = ":" + bytes.toHex().toUpper();
        if ((shape & 0x88) == 0x88 && pos < size)
            line[data[pos] % line.size()] = char(data[pos] ^ 0x5A); // damage one character
        file += line;
        file += (shape & 0xC0) == 0xC0 ? "\n" : (shape & 0xC0) == 0x40 ? "\r" : "\r\n";
    }
    // Without its end record the file would never reach the image.
    return file + ":00000001FF\r\n";
}

lmt::HexReadResult ReadAtOnce(const QByteArray& content) {
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    return lmt::ReadHexImage(buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray content =
        (data[0] & 1) ? QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                      : Records(data + 1, size - 1);
    const lmt::HexReadResult whole = ReadAtOnce(content);

    // Reading in slices, as the upload does on the event loop, changes nothing.
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    lmt::HexImageReader reader;
    while (!lmt::ReadHexLines(buffer, reader, 1 + data[0] % 97)) {
    }
    if (reader.Valid() != whole.Ok || reader.Error() != whole.Error ||
        !(reader.Image() == whole.Image))
        std::abort();

    if (!whole.Ok) {
        // A bad line is named by its number; the two faults of the whole file are not.
        if (!whole.Error.startsWith(QLatin1String("Line ")) &&
            !whole.Error.startsWith(QLatin1String("no end record")) &&
            !whole.Error.startsWith(QLatin1String("no program words")))
            std::abort();
        return 0;
    }
    if (whole.Image.BlocksToSend() == 0)
        std::abort(); // a valid file always has something to upload
    // A line holds at most 44 data bytes, so nothing lands far past the sent words.
    for (int k = lmt::SentWords + 22; k < lmt::ImageWords; ++k)
        if (whole.Image.Words[size_t(k)] != lmt::ErasedWord)
            std::abort();
    for (int b = 0; b < lmt::ImageBlocks; ++b) {
        if (whole.Image.BlockErased(b))
            continue;
        const QByteArray block = lmt::boot::BlockMessage(whole.Image, b);
        unsigned sum = 0;
        for (int i = 1; i < block.size(); ++i)
            sum += uint8_t(block[i]);
        if (block.size() != lmt::boot::BlockMessageSize || (sum & 0xFF) != 0xFF)
            std::abort();
    }
    return 0;
}
