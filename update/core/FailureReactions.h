#pragma once

#include <Language.h>
#include <Prompts.h>

#include <QString>

namespace lmt::update {

// The thirteen requests, numbered as the update server knows them, and our
// own question for the version a found update brings.
enum class Request {
    ClientCheck = 1,
    LatestFirmware,
    ClientWhatsNew,
    ClientInstaller,
    ServerCheck,
    FirmwareCheck,
    ServerWhatsNew,
    FirmwareWhatsNew,
    ServerInstaller,
    FirmwareFile,
    NewSerial,
    ExternalAddress,
    ConfigCheck,
    LatestVersion
};

inline constexpr LanguageEntry FailureCaption{"Failure", "Mislukt", "Échec", "Fehler"};
inline constexpr LanguageEntry UnableToGetInformation{
    "Unable to get the information from the internet\rMessage: ",
    "Kan de informatie niet van internet ophalen\rMelding: ",
    "Impossible d'obtenir les informations depuis Internet\rMessage : ",
    "Die Informationen konnten nicht aus dem Internet abgerufen werden\rMeldung: "};

// lmtclient's words for an update server address it cannot use (the setting
// follows).
inline constexpr LanguageEntry UnusableServerAddress{
    "the update server address is not usable: ", "het adres van de updateserver is onbruikbaar: ",
    "l'adresse du serveur de mises à jour est inutilisable : ",
    "die Adresse des Update-Servers ist unbrauchbar: "};

// What a program does when a request fails at the HTTP level: a line in the
// network monitor, a message box, or both. The text of the failure follows
// each prefix.
struct FailureReaction {
    QString monitorLine; // empty: none
    QString boxCaption;  // with boxText empty: no box
    QString boxText;
    Prompts::Kind boxKind = Prompts::Kind::Information;
    // A second box after the first (the serial-number request's).
    QString secondBoxText;

    bool operator==(const FailureReaction&) const = default;
};

// The reaction to a failed request; language: the client's (the server and
// lmtconfig speak English here).
FailureReaction ReactionToFailure(Request request, const QString& failure, int language = English);

} // namespace lmt::update
