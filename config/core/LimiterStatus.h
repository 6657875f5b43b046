#pragma once

#include <core/ConfigImage.h>

#include <Language.h>

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace lmt::config {

// What the main window tells about the limiter: whether one answered on the
// port at the last try, its type and firmware from its identification, and
// when the settings last came from it and went to it in this session.
struct LimiterStatus {
    enum class Contact {
        NotAsked,   // nothing tried since the program started
        Answered,   // the last try got an answer
        NoAnswer,   // the port opened, the limiter stayed silent
        PortFailed, // the port could not be opened
    };
    enum class Result { None, Done, Failed };

    Contact Reach = Contact::NotAsked;
    QDateTime ReachTime;
    QString Model;    // "LMT7RX"; empty until an identification arrived
    QString Firmware; // "V2.31"
    Result Download = Result::None;
    QDateTime DownloadTime;
    Result Upload = Result::None;
    QDateTime UploadTime;

    // A whole identification reply: the type and firmware it gave.
    void Identified(const DeviceIdentity& identity);
};

// The lines of the main window's status panel, in the program's language.
struct LimiterStatusText {
    QString Port;
    QString Limiter;
    QString Model;
    QString Firmware;
    QString Download;
    QString Upload;
};

LimiterStatusText DescribeStatus(const LimiterStatus& status, const QString& port,
                                 const ProgramLanguage& language, const QLocale& locale);

// A field of the limiter's reply for show: printable characters only (others
// become '?'), outer blanks dropped.
QString PrintableField(const QString& raw);

} // namespace lmt::config
