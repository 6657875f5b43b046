/*
 * Turns what is known of the limiter into the status panel's lines. Identified cleans the
 * identification's fields and adds their prefixes; DescribeStatus then picks one language text for
 * the contact state and one each for the download and upload results, filling in a time where the
 * state has one. A missing model or firmware reads as the language's unknown text.
 */
#include <core/LimiterStatus.h>

#include <core/Texts.h>

namespace lmt::config {

QString PrintableField(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (const QChar c : raw)
        out += (c.unicode() >= 0x20 && c.unicode() < 0x7F) ? c : QLatin1Char('?');
    return out.trimmed();
}

void LimiterStatus::Identified(const DeviceIdentity& device) {
    const QString model = PrintableField(device.Model);
    const QString firmware = PrintableField(device.Firmware);
    // A blank field stays empty, so DescribeStatus shows the unknown text; "7RX" becomes "LMT7RX".
    Model = model.isEmpty() ? QString() : QStringLiteral("LMT") + model;
    Firmware = firmware.isEmpty() ? QString() : QStringLiteral("V") + firmware;
}

namespace {

QString When(const QDateTime& t, const QLocale& locale) {
    return locale.toString(t, QStringLiteral("d MMMM yyyy, HH:mm:ss"));
}

QString ResultText(LimiterStatus::Result result, const QDateTime& t,
                   const ProgramLanguage& language, const QLocale& locale) {
    switch (result) {
    case LimiterStatus::Result::None:
        return language.Text(txt::NotYet);
    case LimiterStatus::Result::Done:
        return When(t, locale);
    case LimiterStatus::Result::Failed:
        return language.Text(txt::FailedAt).arg(When(t, locale));
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

} // namespace

LimiterStatusText DescribeStatus(const LimiterStatus& s, const QString& port,
                                 const ProgramLanguage& language, const QLocale& locale) {
    LimiterStatusText t;
    t.Port = port;
    // Empty while no contact has been tried, so the texts below get an empty time.
    const QString time = s.ReachTime.isValid()
                             ? locale.toString(s.ReachTime.time(), QStringLiteral("HH:mm:ss"))
                             : QString();
    switch (s.Reach) {
    case LimiterStatus::Contact::NotAsked:
        t.Limiter = language.Text(txt::NotAsked);
        break;
    case LimiterStatus::Contact::Answered:
        t.Limiter = language.Text(txt::Answers)
                        .arg(s.Model.isEmpty() ? QStringLiteral("LMT6/7RX") : s.Model, time);
        break;
    case LimiterStatus::Contact::NoAnswer:
        t.Limiter = language.Text(txt::NoAnswer).arg(time);
        break;
    case LimiterStatus::Contact::PortFailed:
        t.Limiter = language.Text(txt::PortNotOpened).arg(time);
        break;
    }
    const QString unknown = language.Text(txt::Unknown);
    t.Model = s.Model.isEmpty() ? unknown : s.Model;
    t.Firmware = s.Firmware.isEmpty() ? unknown : s.Firmware;
    t.Download = ResultText(s.Download, s.DownloadTime, language, locale);
    t.Upload = ResultText(s.Upload, s.UploadTime, language, locale);
    return t;
}

} // namespace lmt::config
