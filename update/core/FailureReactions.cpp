/*
 * Maps each failed request to what the program shows. Client requests get a box in the client's
 * language, server and firmware requests get a monitor line, and a few get both. The failure text
 * is appended after each fixed prefix. A value outside the enum gets no reaction.
 */
#include "FailureReactions.h"

namespace lmt::update {

FailureReaction ReactionToFailure(Request request, const QString& failure, int language) {
    using K = Prompts::Kind;
    switch (request) {
    case Request::ClientCheck:
    case Request::LatestFirmware:
    case Request::ClientWhatsNew:
    case Request::ClientInstaller:
        // Client requests have no monitor line, only a box whose text is the localized lead-in
        // followed by the failure.
        return {{},
                SetLanguage(FailureCaption, language),
                SetLanguage(UnableToGetInformation, language) + failure,
                K::Information,
                {}};
    case Request::ServerCheck:
    case Request::FirmwareCheck:
        return {
            QStringLiteral("Unable to check for updates: ") + failure, {}, {}, K::Information, {}};
    case Request::ServerWhatsNew:
    case Request::FirmwareWhatsNew:
        return {QStringLiteral("Unable to download the information: ") + failure,
                {},
                {},
                K::Information,
                {}};
    case Request::ServerInstaller:
    case Request::FirmwareFile:
        // Downloads log a line and also show a box captioned "Done." whose text carries the
        // failure after a carriage return.
        return {QStringLiteral("Unable to download the file: ") + failure,
                QStringLiteral("Done."),
                QStringLiteral("Downloading failed!\r") + failure,
                K::Information,
                {}};
    case Request::NewSerial:
        // Only the serial-number request sets the second box text, so it alone shows two boxes,
        // the first as a warning.
        return {QStringLiteral("Unable to get a serialnumber: ") + failure,
                QStringLiteral("Request new serial?"),
                QStringLiteral("Unable to get a serialnumber: ") + failure, K::Warning,
                QStringLiteral("Unable to get a serialnumber!")};
    case Request::ExternalAddress:
        return {QStringLiteral("Unable to open the requested page: ") + failure,
                {},
                {},
                K::Information,
                {}};
    case Request::LatestVersion:
        // Only a detail of a notice: without it the notice names no version.
        return {};
    case Request::ConfigCheck:
        // The configuration check shows the bare failure in an error box, with no monitor line.
        return {{}, QStringLiteral("Error"), failure, K::Error, {}};
    }
    return {};
}

} // namespace lmt::update
