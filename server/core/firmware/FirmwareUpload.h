#pragma once

#include <core/firmware/HexImage.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

class QFile;

namespace lmt {

class Prompts;
class SerialLine;

// Texts of the upload that the user sees (the window's step labels and the
// boxes asked through Prompts).
namespace upload_text {
inline constexpr char ReadingFile[] = "Reading file";
inline constexpr char ResettingLmt[] = "Resetting LMT";
inline constexpr char UploadingFirmware[] = "Uploading new firmware";
inline constexpr char Ready[] = "Ready";
inline constexpr char Error[] = "Error";
inline constexpr char InvalidFile[] = "Invalid file";

inline constexpr char CloseConnectionsCaption[] = "Close all connections";
inline constexpr char CloseConnections[] =
    "Warning: All network connections have to be closed!\rDo you want to continu?";
inline constexpr char OpenErrorCaption[] = "Error while opening file";
inline constexpr char AmplifiersCaption[] = "IMPORTANT!";
inline constexpr char Amplifiers[] = "Switch off your amplifiers before uploading!!!";
} // namespace upload_text

// "Unable to open the file '" + name + "'."
QString OpenErrorText(const QString& name);

// Replaces the limiter's firmware: reads an Intel HEX file into the image,
// resets the limiter with the link's reset message (80), switches the line to
// the bootloader's 57600 baud, probes (F0 -> FA), sends every block that is
// not erased (F1 ... -> FC, FB = send again, at most five transmissions) and
// ends with F3 -> FC. Event-driven: every wait is a timer or a readyRead.
//
// The line belongs to the caller (the serial engine), who stops using it
// before handing it over and takes it back on Finished; by then it is at the
// link's 38400 baud again. While the upload runs, this object is the line's
// only reader.
class FirmwareUpload : public QObject {
    Q_OBJECT
public:
    enum class Step {
        Idle,
        ReadingFile,
        ResettingLmt,
        UploadingFirmware,
        Ready,
        Error,
        InvalidFile
    };
    Q_ENUM(Step)

    // Where the dialogue with the device begins once the file is read.
    enum class Entry {
        Reset,  // the limiter runs its firmware: reset it first (menu "Update firmware")
        Probe,  // the limiter was reset by someone else: probe for the bootloader
        Blocks, // the bootloader already answered a probe: send the blocks at once
    };
    Q_ENUM(Entry)

    // Protocol times and limits; the defaults are the device's.
    struct Timing {
        int LinkBaud = 38400;
        int BootBaud = 57600;
        int AckWaitMs = 500;               // wait for the ACK of the reset message
        int ResetTransmissions = 3;        // the reset goes out at most this often
        int ProbeTickMs = 50;              // F0 is repeated at this interval
        int AnswerTimeoutMs = 3000;        // probe window, answer to a block, answer to F3
        int BlockTransmissions = 5;        // a rejected block goes out at most this often
        qint64 ReadSliceBytes = 64 * 1024; // file bytes read per event-loop turn
    };

    struct Options {
        Entry Start = Entry::Reset;
        // The link engine had the limiter (ConnectedToLimiter). Without it the
        // reset is not sent, and outside service mode the upload ends in "Error".
        bool LimiterConnected = true;
        // Service mode: no amplifier warning, and the upload goes on without a
        // connected limiter (a bootloader may be waiting).
        bool ServiceMode = false;
        // Service mode without a connected limiter: the port the bootloader is
        // looked for on (DefaultComport). Empty: the line's own port. Not used
        // with Entry::Blocks (that bootloader answered on the line's port).
        QString BootPort;
    };

    explicit FirmwareUpload(Prompts& prompts, QObject* parent = nullptr);
    ~FirmwareUpload() override;

    void SetTiming(const Timing& timing) { timing_ = timing; }
    const Timing& GetTiming() const { return timing_; }

    static QString StepText(Step step);

    // Asks whether the network connections may be closed, when there are any.
    // True: go on (the caller then closes its servers).
    static bool ConfirmCloseConnections(Prompts& prompts, int connectedClients);

    // Opens the file (a failure is asked as Retry/Cancel), reads it, and then
    // runs the upload over the line. False when nothing was started (the user
    // cancelled, or an upload is running); otherwise Finished follows.
    bool UploadFile(const QString& path, SerialLine& line, const Options& options);
    // The same for an image read before. In both, Finished always comes after
    // the call returned.
    bool UploadImage(const FirmwareImage& image, SerialLine& line, const Options& options);

    // Ends a running upload as failed (program shutdown); Finished follows.
    void Abort(const QString& why = QStringLiteral("Upload aborted"));

    bool Running() const { return phase_ != Phase::Idle; }
    Step CurrentStep() const { return step_; }
    // Why the last upload ended in "Error" or "Invalid file"; empty after "Ready".
    const QString& ErrorText() const { return errorText_; }
    const FirmwareImage& Image() const { return image_; }
    int BlocksTotal() const { return blocksTotal_; }
    int BlocksSent() const { return blocksSent_; }

Q_SIGNALS:
    void StepChanged(lmt::FirmwareUpload::Step step);
    // Reading: file position of file size; uploading: blocks begun of blocks to send.
    void ProgressChanged(qint64 value, qint64 maximum);
    // The upload is over; ok only when the device confirmed its end. The line
    // (if still usable) is back at the link baud and may be taken back.
    void Finished(bool ok);

private:
    enum class Phase { Idle, Reading, Starting, Resetting, Probing, Sending, Ending };

    void SetStep(Step step);
    void ReadSlice();
    void BeginDialogue();
    void SendReset();
    void ResetDone();
    void SwitchToBootloader(bool probe);
    void SendProbe();
    void StartBlocks();
    void NextBlock();
    void SendBlock();
    void SendEnd();
    void OnReadyRead();
    bool HandleByte(uint8_t byte);
    void OnTick();
    void OnDeadline();
    bool WriteBytes(const QByteArray& bytes);
    void Fail(const QString& why);
    void Finish(bool ok);
    void ReleaseLine();

    Prompts& prompts_;
    Timing timing_;
    Options options_;
    Phase phase_ = Phase::Idle;
    Step step_ = Step::Idle;
    QString errorText_;

    QPointer<SerialLine> line_;
    QMetaObject::Connection readyConnection_;
    QMetaObject::Connection failedConnection_;

    std::unique_ptr<QFile> file_;
    qint64 fileSize_ = 0;
    std::unique_ptr<HexImageReader> reader_;
    FirmwareImage image_;

    QTimer readTimer_;  // zero-interval: one slice of the file per turn
    QTimer startTimer_; // UploadImage: the dialogue begins after the call returns
    QTimer tickTimer_;  // probe repetition
    QTimer deadline_;   // ACK wait, probe window, answer wait
    int transmissions_ = 0;
    int block_ = -1;
    int blocksTotal_ = 0;
    int blocksSent_ = 0;
};

} // namespace lmt
