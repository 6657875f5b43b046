/*
 * Holds each text as an inline constexpr LanguageEntry, built at compile time, so every file
 * including this header shares one object per name. Each entry gives the English and the Dutch
 * text, followed by two nullptr columns. Entries are grouped by the window that shows them.
 * Several begin or end with a blank, a colon or a placeholder because callers join them with other
 * text, as SlotHint does with the hint pieces. DayNames and MonthNames are arrays read by index.
 */
#pragma once

#include <Language.h>

#include <array>

// Every user-visible text of lmtconfig, in English and Dutch. French and
// German are not offered; their columns fall back to English.
namespace lmt::config::txt {

// clang-format off

// Main window and menu.
inline constexpr LanguageEntry MainCaption{"LMT6RX/ LMT7RX Configuration software", "LMT6RX/ LMT7RX Configuratiesoftware", nullptr, nullptr};
// These are the File menu's entries. In Dutch, Exit reads Sluiten, the same word used by
// CloseWindow and CloseAbout.
inline constexpr LanguageEntry MenuFile{"File", "Bestand", nullptr, nullptr};
inline constexpr LanguageEntry FileLoad{"Open", "Laden", nullptr, nullptr};
inline constexpr LanguageEntry FileSave{"Save", "Opslaan", nullptr, nullptr};
inline constexpr LanguageEntry FileExit{"Exit", "Sluiten", nullptr, nullptr};
inline constexpr LanguageEntry Config{"Configuration", "Configuratie", nullptr, nullptr};
inline constexpr LanguageEntry ConfigTimeSlots{"TimeSlots", "Tijdsloten", nullptr, nullptr};
// Both columns hold the same text here, so switching the language leaves this item unchanged; the
// same holds for Updates and for UpToDate.
inline constexpr LanguageEntry ConfigBypass{"Bypass", "Bypass", nullptr, nullptr};
inline constexpr LanguageEntry ConfigDST{"DST Table", "Zomertijd tabel", nullptr, nullptr};
inline constexpr LanguageEntry ConfigSystem{"System information", "Systeeminformatie", nullptr, nullptr};
inline constexpr LanguageEntry Connection{"Connection", "Verbinding", nullptr, nullptr};
inline constexpr LanguageEntry ConnectionPort{"Select comport", "Selecteer comport", nullptr, nullptr};
inline constexpr LanguageEntry ConnectionUpload{"Upload settings", "Instellingen versturen", nullptr, nullptr};
inline constexpr LanguageEntry ConnectionDownload{"Download settings", "Instellingen ophalen", nullptr, nullptr};
inline constexpr LanguageEntry Options{"Options", "Opties", nullptr, nullptr};
inline constexpr LanguageEntry OptionsLang{"Language", "Taal", nullptr, nullptr};
inline constexpr LanguageEntry OptionsUpdates{"Updates", "Updates", nullptr, nullptr};
inline constexpr LanguageEntry About{"About", "Meer", nullptr, nullptr};
// Only these two languages are offered in the menu. Each name is given in both columns, so the
// menu can show it in whichever language is current.
inline constexpr LanguageEntry LangEN{"English", "Engels", nullptr, nullptr};
inline constexpr LanguageEntry LangNL{"Dutch", "Nederlands", nullptr, nullptr};

// Update check.
inline constexpr LanguageEntry NoUpdates{"No updates available", "Geen updates beschikbaar", nullptr, nullptr};
inline constexpr LanguageEntry UpToDate{"Software up-to-date", "Software up-to-date", nullptr, nullptr};
// UpToDate and UpdatesAvailable keep the same column order as every other entry, English first and
// Dutch second.
inline constexpr LanguageEntry UpdatesAvailable{"Updates available", "Updates beschikbaar", nullptr, nullptr};

// Device information before anything was read from a limiter.
inline constexpr LanguageEntry DefaultSettings{"LUMOR Default settings", "LUMOR Standaard instellingen", nullptr, nullptr};

// Time slots.
inline constexpr LanguageEntry TimeSlotsCaption{"Timeslot configuration", "Tijdslot configuratie", nullptr, nullptr};
// This is the label above the day choice; DayNames below supplies the choices themselves.
inline constexpr LanguageEntry SelectDay{"Select day", "Selecteer dag", nullptr, nullptr};
// Index 0 is Sunday and index 6 is Saturday. This matches SelectDay, where the day before index 0
// is index 6, so Sunday takes Saturday's last attenuation.
inline constexpr std::array<LanguageEntry, 7> DayNames{{
    {"Sunday", "Zondag", nullptr, nullptr},
    {"Monday", "Maandag", nullptr, nullptr},
    {"Tuesday", "Dinsdag", nullptr, nullptr},
    {"Wednesday", "Woensdag", nullptr, nullptr},
    {"Thursday", "Donderdag", nullptr, nullptr},
    {"Friday", "Vrijdag", nullptr, nullptr},
    {"Saturday", "Zaterdag", nullptr, nullptr},
}};
// SlotHint joins these five pieces in order with the bar index, two QuarterText times and the
// attenuation. For bar 1 from 7:00 to 19:00 at 5 dB it gives "TimeSlot 1 from 7:00 to 19:00
// attenuation: 5 dB". The blanks at the pieces' ends are the only separators, which is why
// HintFrom and HintTo carry one on each side.
inline constexpr LanguageEntry HintSlot{"TimeSlot ", "Tijdslot ", nullptr, nullptr};
inline constexpr LanguageEntry HintFrom{" from ", " van ", nullptr, nullptr};
inline constexpr LanguageEntry HintTo{" to ", " tot ", nullptr, nullptr};
inline constexpr LanguageEntry HintAttenuation{" attenuation: ", " demping: ", nullptr, nullptr};
// HintDb is the same in both columns and closes the hint; its leading blank separates the unit
// from the number.
inline constexpr LanguageEntry HintDb{" dB", " dB", nullptr, nullptr};
inline constexpr LanguageEntry SlotLabel{"Timeslot ", "Tijdslot", nullptr, nullptr};
// This label is the same word as the hint piece HintAttenuation but without the blanks and colon,
// since it stands on its own.
inline constexpr LanguageEntry Attenuation{"Attenuation", "Demping", nullptr, nullptr};
inline constexpr LanguageEntry CopyDayTo{"Copy this day to", "Kopieer deze dag naar", nullptr, nullptr};
inline constexpr LanguageEntry SelectADay{"Select a day", "Selecteer een dag", nullptr, nullptr};

// Bypass periods.
inline constexpr LanguageEntry BypassPeriod{"Bypass period ", "Bypass periode ", nullptr, nullptr};
// Unlike HintFrom and HintTo, the bypass labels From and To carry no blanks, so they are not meant
// to be joined into a sentence.
inline constexpr LanguageEntry BypassCaption{"Configure bypass periods", "Bypass periodes instellen", nullptr, nullptr};
inline constexpr LanguageEntry BypassFrom{"From", "Van", nullptr, nullptr};
inline constexpr LanguageEntry BypassTo{"To", "Tot", nullptr, nullptr};

// Daylight saving.
inline constexpr LanguageEntry DstCaption{"DST Table coniguration", "Zomertijd tabel configuratie", nullptr, nullptr};
// These are the year and the two month labels of the daylight saving window.
inline constexpr LanguageEntry SelectYear{"Select the year", "Selecteer het jaar", nullptr, nullptr};
inline constexpr LanguageEntry StartMonth{"Start month", "Start zomertijd", nullptr, nullptr};
inline constexpr LanguageEntry EndMonth{"End month", "Einde zomertijd", nullptr, nullptr};
// The twelve months are indexed from 0, with January first and December last.
inline constexpr std::array<LanguageEntry, 12> MonthNames{{
    {"Januari", "Januari", nullptr, nullptr},
    {"Februari", "Februari", nullptr, nullptr},
    {"March", "Maart", nullptr, nullptr},
    {"April", "April", nullptr, nullptr},
    {"May", "Mei", nullptr, nullptr},
    {"June", "Juni", nullptr, nullptr},
    {"July", "Juli", nullptr, nullptr},
    {"August", "Augustus", nullptr, nullptr},
    {"September", "September", nullptr, nullptr},
    {"October", "Oktober", nullptr, nullptr},
    {"November", "November", nullptr, nullptr},
    {"December", "December", nullptr, nullptr},
}};
// This is offered next to the month names as the choice of no daylight saving correction.
inline constexpr LanguageEntry NoTimeCorrection{"No time correction", "Geen zomertijd", nullptr, nullptr};

// Port window.
inline constexpr LanguageEntry ComCaption{"Comport configuration", "Comport configuratie", nullptr, nullptr};
// These are the texts of the port window, shown when choosing a port and after a test.
inline constexpr LanguageEntry SelectComport{"Select the comport", "Selecteer de comport", nullptr, nullptr};
// NoPort ends with an exclamation mark in both languages, like Found below.
inline constexpr LanguageEntry NoPort{"No port available!", "Geen poort beschikbaar!", nullptr, nullptr};
inline constexpr LanguageEntry Test{"Test", "Test", nullptr, nullptr};
inline constexpr LanguageEntry TestResults{"Communicationtest results", "Resultaat communicatietest", nullptr, nullptr};
inline constexpr LanguageEntry Found{"LMT6/7RX Found!", "LMT6/7RX gevonden!", nullptr, nullptr};
inline constexpr LanguageEntry NoCommunication{"No communication with LMT...", "Geen communicatie met de LMT...", nullptr, nullptr};

// Transfers.
inline constexpr LanguageEntry ProgressCaption{"Progress indicator", "Voortgang", nullptr, nullptr};
// These texts report how a transfer went.
inline constexpr LanguageEntry CommFailure{"Communication failure", "Communicatiefout", nullptr, nullptr};
inline constexpr LanguageEntry TransferError{"An error occured while tranferring the data", "Er heeft zich een probleem voorgedaan tijdens de data-overdracht", nullptr, nullptr};
inline constexpr LanguageEntry UploadFinished{"Uploading finished", "Versturen voltooid", nullptr, nullptr};
// This text ends in a colon in both columns, as the lead-in to what is shown after it.
inline constexpr LanguageEntry TableOutOfRange{"The limiter's table holds values out of range:", "De tabel van de limiter bevat waarden buiten bereik:", nullptr, nullptr};
inline constexpr LanguageEntry UploadDone{"The settings have been transferred to the limiter", "De instellingen zijn naar de limiter verstuurd", nullptr, nullptr};

// System information.
inline constexpr LanguageEntry SystemCaption{"System information", "Systeeminformatie", nullptr, nullptr};
// These are the system information texts.
inline constexpr LanguageEntry LastUpdatedBy{"Last updated by:", "Laatst gewijzigd door:", nullptr, nullptr};
inline constexpr LanguageEntry LimiterOk{"Limiter OK", "Limiter OK", nullptr, nullptr};
// ErrorCode ends in a blank in both columns, so a code appended after it stays apart.
inline constexpr LanguageEntry ErrorCode{"Errorcode: ", "Foutcode: ", nullptr, nullptr};
inline constexpr LanguageEntry InvalidConfiguration{"Invalid configuration", "Ongeldige configuratie", nullptr, nullptr};

// About window.
inline constexpr LanguageEntry SoftwareInformation{"Software information", "Software informatie", nullptr, nullptr};
inline constexpr LanguageEntry ProgramLine{"LMT6/7RX configuration software", "LMT6/7RX configuratiesoftware", nullptr, nullptr};
inline constexpr LanguageEntry AboutCaption{"About", "Informatie", nullptr, nullptr};
// The About window closes with Close, as the other programs' About windows do.
inline constexpr LanguageEntry CloseAbout{"Close", "Sluiten", nullptr, nullptr};

// Our own additions: the name the limiter keeps as "last updated by".
inline constexpr LanguageEntry OperatorName{"Operator name (sent with every upload):", "Naam operator (wordt bij elke upload verstuurd):", nullptr, nullptr};

// The main window's status panel. %1 is a type or a time.
inline constexpr LanguageEntry StatusGroup{"Limiter", "Limiter", nullptr, nullptr};
// All the status labels end with a colon in both languages, so the value set beside each one reads
// as its answer.
inline constexpr LanguageEntry PortLabel{"Port:", "Poort:", nullptr, nullptr};
inline constexpr LanguageEntry LimiterLabel{"Limiter:", "Limiter:", nullptr, nullptr};
inline constexpr LanguageEntry ModelLabel{"Type:", "Type:", nullptr, nullptr};
inline constexpr LanguageEntry FirmwareLabel{"Firmware:", "Firmware:", nullptr, nullptr};
inline constexpr LanguageEntry DownloadLabel{"Last download:", "Laatst opgehaald:", nullptr, nullptr};
inline constexpr LanguageEntry UploadLabel{"Last upload:", "Laatst verstuurd:", nullptr, nullptr};
inline constexpr LanguageEntry NotAsked{"Not asked yet", "Nog niet gevraagd", nullptr, nullptr};
// Both columns keep %1 and %2 in the same order, so the same two values fill either language.
inline constexpr LanguageEntry Answers{"%1 answers (%2)", "%1 antwoordt (%2)", nullptr, nullptr};
inline constexpr LanguageEntry NoAnswer{"No answer (%1)", "Geen antwoord (%1)", nullptr, nullptr};
inline constexpr LanguageEntry PortNotOpened{"The port could not be opened (%1)", "De poort kon niet worden geopend (%1)", nullptr, nullptr};
// This and NotYet stand in for a value that is not known yet.
inline constexpr LanguageEntry Unknown{"Unknown until a download or upload", "Onbekend tot ophalen of versturen", nullptr, nullptr};
inline constexpr LanguageEntry NotYet{"Not since the program started", "Nog niet sinds de start", nullptr, nullptr};
// The %1 here is a time, as the group comment says.
inline constexpr LanguageEntry FailedAt{"Failed on %1", "Mislukt op %1", nullptr, nullptr};
inline constexpr LanguageEntry TasksBar{"Tasks", "Taken", nullptr, nullptr};

// Finishing a tool window: the editors write the whole configuration to the
// limiter (the upload) or just close; the others close.
inline constexpr LanguageEntry WriteToLmt{"Write to LMT", "Naar LMT schrijven", nullptr, nullptr};
// This is the same Dutch word as FileExit and CloseAbout.
inline constexpr LanguageEntry CloseWindow{"Close", "Sluiten", nullptr, nullptr};

// The time slot graph.
inline constexpr LanguageEntry DayBefore{"Hatched: still the day before's last slot", "Gearceerd: nog het laatste slot van de dag ervoor", nullptr, nullptr};
// These are the two lines of the graph's key.
inline constexpr LanguageEntry ColourKey{"Colour: attenuation", "Kleur: demping", nullptr, nullptr};

// The progress window: what runs, and its step. %1 is the port.
inline constexpr LanguageEntry Downloading{"Downloading settings from %1", "Instellingen ophalen van %1", nullptr, nullptr};
// Downloading and Uploading each take the port as %1; the Step texts below take no placeholders.
inline constexpr LanguageEntry Uploading{"Uploading settings to %1", "Instellingen versturen naar %1", nullptr, nullptr};
// These are the step lines of the progress window, first for a download and then for an upload.
inline constexpr LanguageEntry StepIdentify{"Reading the identification", "Identificatie lezen", nullptr, nullptr};
inline constexpr LanguageEntry StepReadTable{"Reading time slots and bypass periods", "Tijdsloten en bypass periodes lezen", nullptr, nullptr};
inline constexpr LanguageEntry StepReadDate{"Reading the limiter's clock", "Klok van de limiter lezen", nullptr, nullptr};
inline constexpr LanguageEntry StepSendTable{"Sending the settings", "Instellingen versturen", nullptr, nullptr};
inline constexpr LanguageEntry StepTableAck{"Waiting while the limiter stores them", "Wachten tot de limiter ze heeft opgeslagen", nullptr, nullptr};
inline constexpr LanguageEntry StepDateAck{"Setting the limiter's clock", "Klok van de limiter instellen", nullptr, nullptr};

// This text ends with a colon and a blank in both columns, so a reason appended after it reads as
// one sentence.
inline constexpr LanguageEntry SaveFailed{"The file could not be saved: ", "Het bestand kon niet worden opgeslagen: ", nullptr, nullptr};

// clang-format on

} // namespace lmt::config::txt
