/*
 * Checks how a limiter status becomes display texts: a fresh status, each way the limiter can be
 * reached in two languages, and a failed download with its time. It also checks how identification
 * characters are stored. Each case fills a LimiterStatus and compares what DescribeStatus returns
 * for a given language and locale.
 */
#include <core/LimiterStatus.h>

#include <gtest/gtest.h>

using namespace lmt::config;

TEST(LimiterStatus, Texts) {
    const lmt::ProgramLanguage english, dutch(lmt::Dutch);
    const QDateTime at(QDate(2025, 6, 15), QTime(9, 5, 7));
    LimiterStatus s;
    // A fresh status gives the not-yet texts for the limiter and the upload, while the port name
    // comes back unchanged.
    LimiterStatusText t = DescribeStatus(s, QStringLiteral("ttyS0"), english, QLocale::c());
    EXPECT_EQ(t.Port, QStringLiteral("ttyS0"));
    EXPECT_EQ(t.Limiter, QStringLiteral("Not asked yet"));
    EXPECT_EQ(t.Upload, QStringLiteral("Not since the program started"));

    struct Case {
        LimiterStatus::Contact reach;
        const char* model;
        const char* english;
        const char* dutch;
    } cases[] = {
        {LimiterStatus::Contact::Answered, "7RX", "LMT7RX answers (09:05:07)",
         "LMT7RX antwoordt (09:05:07)"},
        // The port test gets an answer but no type.
        {LimiterStatus::Contact::Answered, "", "LMT6/7RX answers (09:05:07)",
         "LMT6/7RX antwoordt (09:05:07)"},
        {LimiterStatus::Contact::NoAnswer, "", "No answer (09:05:07)", "Geen antwoord (09:05:07)"},
        {LimiterStatus::Contact::PortFailed, "", "The port could not be opened (09:05:07)",
         "De poort kon niet worden geopend (09:05:07)"},
    };
    for (const Case& c : cases) {
        s = {};
        // An empty model still counts as an answer; the text then names both types together
        // instead of one.
        s.Identified({QStringLiteral("2.31"), QString::fromLatin1(c.model)});
        s.Reach = c.reach;
        s.ReachTime = at;
        EXPECT_EQ(DescribeStatus(s, {}, english, QLocale::c()).Limiter, QLatin1String(c.english));
        EXPECT_EQ(DescribeStatus(s, {}, dutch, QLocale(QLocale::Dutch)).Limiter,
                  QString::fromUtf8(c.dutch));
    }

    // The download text takes its date and time format from the locale passed in.
    s.Download = LimiterStatus::Result::Failed;
    s.DownloadTime = at;
    EXPECT_EQ(DescribeStatus(s, {}, dutch, QLocale(QLocale::Dutch)).Download,
              QStringLiteral("Mislukt op 15 juni 2025, 09:05:07"));
}

// The limiter's own characters are shown, never control characters.
TEST(LimiterStatus, TypeAndFirmwareAsReceived) {
    LimiterStatus s;
    // A leading blank is dropped, and a prefix is put in front of both firmware and model.
    s.Identified({QStringLiteral(" 2.3"), QStringLiteral("7RX")});
    EXPECT_EQ(s.Firmware, QStringLiteral("V2.3"));
    EXPECT_EQ(s.Model, QStringLiteral("LMT7RX"));
    // The literal is split so that \x01 does not take the next 1 as a further hex digit; each
    // control character then comes out as '?'.
    s.Identified({QString::fromLatin1("2\x01"
                                      "1\n"),
                  QStringLiteral("   ")});
    EXPECT_EQ(s.Firmware, QStringLiteral("V2?1?"));
    EXPECT_EQ(s.Model, QString()); // blanks: no type given
}
