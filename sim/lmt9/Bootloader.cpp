/*
 * Simulates the bootloader as a byte-driven state machine. Enter opens a timed window, and Feed
 * hands line bytes to Byte. Byte answers the probe, gathers twelve-byte blocks for Block to check
 * and store, and ends on F3 with Leave. Three single-shot timers end an unused window, an idle
 * wait after the probe, and a half-received block. Replies leave through Output and progress
 * through Notice, and Left tells the owner the firmware runs again.
 */
#include "Bootloader.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QSaveFile>

namespace lmt::sim {

Q_LOGGING_CATEGORY(lcBoot, "lmt.sim.boot", QtInfoMsg)

namespace {
constexpr uint8_t Probe = 0xF0;
constexpr uint8_t BlockStart = 0xF1;
constexpr uint8_t End = 0xF3;
constexpr uint8_t Present = 0xFA;
constexpr uint8_t Refused = 0xFB;
constexpr uint8_t Accepted = 0xFC;
} // namespace

// Memory starts erased, with every one of the 8192 words set to 3FFF.
Bootloader::Bootloader(QObject* parent) : QObject(parent), image_(Words, 0x3FFF) {
    for (QTimer* t : {&windowTimer_, &idleTimer_, &gapTimer_})
        t->setSingleShot(true);
    connect(&windowTimer_, &QTimer::timeout, this, [this] {
        if (state_ == State::Window)
            Leave(QStringLiteral("BOOT no probe; firmware started"));
    });
    // Only the wait between the probe and the first block times out; once in Programming, no timer
    // ends the upload.
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        if (state_ == State::Probed)
            Leave(QStringLiteral("BOOT no block; firmware started"));
    });
    connect(&gapTimer_, &QTimer::timeout, this, [this] {
        qCDebug(lcBoot) << "incomplete block of" << block_.size() << "bytes forgotten";
        block_.clear();
    });
}

// Takes the low byte of the sum and inverts it, so ten bytes summing to 0x123 need 0xDC.
uint8_t Bootloader::BlockChecksum(const uint8_t* tenBytes) {
    unsigned sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += tenBytes[i];
    return uint8_t(0xFF - (sum & 0xFF));
}

void Bootloader::Enter() {
    if (state_ == State::Programming)
        return; // still waiting for the rest of an upload
    state_ = State::Window;
    block_.clear();
    windowTimer_.start(timing_.windowMs);
    emit Notice(QStringLiteral("BOOT window"));
}

void Bootloader::PowerUp() {
    windowTimer_.stop();
    idleTimer_.stop();
    gapTimer_.stop();
    block_.clear();
    // An upload cut by power loss stays in Programming, so the bootloader stays in charge and
    // Enter cannot reopen the window.
    if (state_ != State::Programming)
        state_ = State::Off;
}

int Bootloader::Feed(const QByteArray& bytes) {
    int taken = 0;
    // Stops as soon as Leave sets Off and takes nothing while Off, so bytes after F3 stay with the
    // caller.
    while (taken < bytes.size() && state_ != State::Off)
        Byte(uint8_t(bytes[taken++]));
    // A block split across chunks must be completed within blockGapMs of the last chunk, or it is
    // forgotten.
    if (!block_.isEmpty())
        gapTimer_.start(timing_.blockGapMs);
    else
        gapTimer_.stop();
    return taken;
}

void Bootloader::Byte(uint8_t b) {
    if (state_ == State::Probed)
        idleTimer_.start(timing_.idleMs);
    // Inside a block every byte is data, even F0 or F3.
    if (!block_.isEmpty()) {
        block_.append(char(b));
        if (block_.size() == BlockBytes)
            Block();
        return;
    }
    switch (b) {
    case Probe:
        if (state_ == State::Window) {
            windowTimer_.stop();
            state_ = State::Probed;
            blocks_ = 0;
            refused_ = 0;
            idleTimer_.start(timing_.idleMs);
            emit Notice(QStringLiteral("BOOT probe answered"));
        }
        // A probe gets FA in every active state, but only a probe during the window resets the
        // counters and moves to Probed.
        emit Output(QByteArray(1, char(Present)));
        break;
    case BlockStart:
        if (state_ != State::Window)
            block_.append(char(b));
        break;
    case End:
        if (state_ == State::Window)
            break;
        emit Output(QByteArray(1, char(Accepted)));
        ++uploads_;
        // F3 straight after the probe, with no block stored, ends the upload without erasing the
        // memory.
        if (!imageFile_.isEmpty() && !SaveImage())
            emit Notice(QStringLiteral("UPLOAD image not saved to ") + imageFile_);
        Leave(QStringLiteral("UPLOAD complete blocks=%1 md5=%2").arg(blocks_).arg(ImageMd5()));
        break;
    default:
        break; // noise on the line
    }
}

void Bootloader::Block() {
    const auto* raw = reinterpret_cast<const uint8_t*>(block_.constData());
    const uint8_t* body = raw + 1; // AH .. W3L, CK
    const int address = body[0] << 8 | body[1];
    const bool sumOk = BlockChecksum(body) == body[10];
    // The block's last word must lie below the protected words: 0x1EFC passes, ending at 0x1EFF,
    // while 0x1EFD is refused.
    const bool addressOk = address + 3 < ProtectedFrom;
    block_.clear();
    if (!sumOk || !addressOk) {
        ++refused_;
        qCDebug(lcBoot) << "block at" << address << (sumOk ? "protected" : "bad checksum");
        emit Output(QByteArray(1, char(Refused)));
        return;
    }
    if (state_ == State::Probed) {
        // The first block of an upload: the program memory is erased.
        idleTimer_.stop();
        std::fill(image_.begin(), image_.end(), uint16_t(0x3FFF));
        state_ = State::Programming;
    }
    for (int k = 0; k < 4; ++k)
        image_[size_t(address + k)] = uint16_t((body[2 + 2 * k] << 8 | body[3 + 2 * k]) & 0x3FFF);
    ++blocks_;
    emit Output(QByteArray(1, char(Accepted)));
}

void Bootloader::Leave(const QString& why) {
    windowTimer_.stop();
    idleTimer_.stop();
    gapTimer_.stop();
    block_.clear();
    state_ = State::Off;
    emit Notice(why);
    emit Left();
}

QByteArray Bootloader::ImageBytes() const {
    QByteArray bytes;
    bytes.reserve(Words * 2);
    // Low byte first, giving 16384 bytes for both the saved file and the MD5.
    for (uint16_t w : image_) {
        bytes.append(char(w & 0xFF));
        bytes.append(char(w >> 8));
    }
    return bytes;
}

QString Bootloader::ImageMd5() const {
    return QString::fromLatin1(
        QCryptographicHash::hash(ImageBytes(), QCryptographicHash::Md5).toHex());
}

bool Bootloader::SaveImage() {
    // QSaveFile writes to a temporary file, and commit replaces the target only when it succeeds.
    QSaveFile file(imageFile_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(ImageBytes());
    return file.commit();
}

} // namespace lmt::sim
