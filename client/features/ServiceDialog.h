#pragma once

#include <features/FeatureWindow.h>

#include <core/MemoryUsage.h>
#include <core/NoteReader.h>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace lmt::client {

// The technician's tools, opened by the service code: notes kept in the
// limiter, the log's memory pointers with erasing and testing the EEPROMs, and
// the service mode with a test output offset, the cover mute and the serial
// number. It leaves the main window enabled.
class ServiceDialog : public FeatureWindow {
    Q_OBJECT
public:
    enum Page { NotesPage, MemoryPage, ServicePage };

    explicit ServiceDialog(FeatureContext& context);

    // The service code was typed.
    void Open();
    // Main menu "Reset LMT status", once revealed.
    void ResetLimiterStatus();

    NoteReader& Reader() { return reader_; }
    const notes::Lengths& Lengths() const { return lengths_; }
    std::optional<uint8_t> RememberedOutput() const { return output_; }
    bool MemoryShown() const { return pointersMissing_ == 0 && !tocPending_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PageControlChange(int index);
    void EnterNotes();
    void ListNotes();
    void OnListed(const notes::Lengths& lengths, const QStringList& subjects);
    void OnNotesFailed();
    void NoteBoxClick(int index);
    void AddNewClick();
    void DoneButClick();
    void RemoveClick();
    void FormatClick();
    void UpdateMemory();
    void OnPointers(const MemoryAnswer& answer);
    void OnTocRecord(const MemoryAnswer& answer);
    void ShowMemory(bool recordAtFirstHasDate);
    void ResetFatsClick();
    void TestEepromsClick();
    void ReinitEepromClick();
    bool ConfirmErase(const LanguageEntry& text);
    void EnterServiceMode();
    void ReadOutputLevel();
    void ShowOutputLevel();
    void WriteBackOutput();
    void TestOffsetChosen(int index);
    void ResetCovermuteClick();
    void StoreSerialClick();
    void Write(uint8_t area, int32_t address, const QByteArray& bytes);
    void EnableNoteControls(bool enabled);

    NoteReader reader_;
    notes::Lengths lengths_{};
    int page_ = NotesPage;
    bool noteBusy_ = false;
    std::optional<uint8_t> output_;
    bool awaitingOutput_ = false;
    MemoryPointers pointers_;
    int pointersMissing_ = 0;
    bool tocPending_ = false;

    QTabWidget* pages_;
    // Notes
    QComboBox* noteBox_;
    QPlainTextEdit* memo_;
    QLineEdit* subject_;
    QLabel* subjectLabel_;
    QPushButton* addNew_;
    QPushButton* remove_;
    QPushButton* done_;
    QPushButton* format_;
    // Memory usage
    QLabel* eventStart_;
    QLabel* eventEnd_;
    QLabel* firstSample_;
    QLabel* lastSample_;
    QLabel* firstFat_;
    QLabel* lastFat_;
    QLabel* eepromInUse_;
    QLabel* days_;
    // Service mode
    QComboBox* serviceMode_;
    QPushButton* coverMute_;
    QComboBox* offset_;
    QLineEdit* serial_;
};

} // namespace lmt::client
