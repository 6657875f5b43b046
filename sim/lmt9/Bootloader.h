#pragma once

#include <lmt9/DeviceValues.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

namespace lmt::sim {

// The limiter's bootloader. After a reset it listens for a short window for
// the probe F0 (answer FA); then it takes program blocks
//   F1 AH AL W0H W0L W1H W1L W2H W2L W3H W3L CK
// answering FC (stored) or FB (refused: wrong checksum or protected address),
// and F3 (answer FC) ends the upload. It keeps the program memory: 8192
// words, erased 3FFF.
class Bootloader : public QObject {
    Q_OBJECT
public:
    static constexpr int Words = 8192;
    static constexpr int ProtectedFrom = 0x1F00; // the bootloader's own words
    static constexpr int BlockBytes = 12;

    enum class State { Off, Window, Probed, Programming };
    struct Timing {
        int windowMs = BootWindowMs;
        int idleMs = BootIdleMs;
        int blockGapMs = BootBlockGapMs;
    };

    explicit Bootloader(QObject* parent = nullptr);

    void SetTiming(const Timing& timing) { timing_ = timing; }
    // Where a completed upload's image goes (8192 little-endian 16-bit words).
    void SetImageFile(const QString& path) { imageFile_ = path; }

    // Reset: the window opens.
    void Enter();
    // Power returns: an interrupted upload leaves the bootloader in charge.
    void PowerUp();
    bool Active() const { return state_ != State::Off; }
    State CurrentState() const { return state_; }
    // Takes bytes while the bootloader is in charge; returns how many it took
    // (the rest, after the upload ended, belongs to the firmware).
    int Feed(const QByteArray& bytes);

    const std::vector<uint16_t>& Image() const { return image_; }
    QByteArray ImageBytes() const;
    QString ImageMd5() const;
    int BlocksAccepted() const { return blocks_; } // in the current or last upload
    int BlocksRefused() const { return refused_; }
    int Uploads() const { return uploads_; } // completed with F3

    // The checksum a block's ten bytes AH..W3L need.
    static uint8_t BlockChecksum(const uint8_t* tenBytes);

signals:
    void Output(const QByteArray& bytes);
    // The firmware runs again (the window passed unused, the upload ended).
    void Left();
    void Notice(const QString& text);

private:
    void Byte(uint8_t b);
    void Block();
    void Leave(const QString& why);
    bool SaveImage();

    Timing timing_;
    State state_ = State::Off;
    QTimer windowTimer_;
    QTimer idleTimer_;
    QTimer gapTimer_;
    QByteArray block_;
    std::vector<uint16_t> image_;
    QString imageFile_;
    int blocks_ = 0;
    int refused_ = 0;
    int uploads_ = 0;
};

} // namespace lmt::sim
