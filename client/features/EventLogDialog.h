#pragma once

#include <features/DialogPrintChooser.h>
#include <features/FeatureWindow.h>

#include <core/BlockReader.h>
#include <core/EventLog.h>
#include <core/LogLoader.h>

#include <QLocale>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTextDocument;
class QTextEdit;

namespace lmt::client {

class SampleGraphWindow;

// The event log ("Read sound-sample data"): the logged days of the limiter in
// the day box, oldest first; for the chosen day its events as a coloured list,
// which can be printed with the owner information; "Show graph" hands the day
// to the sample graph.
class EventLogDialog : public FeatureWindow {
    Q_OBJECT
public:
    EventLogDialog(FeatureContext& context, SampleGraphWindow& graph);
    ~EventLogDialog() override;

    void GetSampleDataClick(); // "Read sound-sample data"
    void TOCBoxSelect(int item);
    void ShowSamplesClick();
    void PrintEventsClick();

    void SetLocale(const QLocale& locale) { locale_ = locale; }
    // Tests answer the print dialog themselves.
    void SetPrintChooser(PrintChooser* chooser) { printer_ = chooser ? chooser : &dialogs_; }

    LogLoader& Loader() { return loader_; }
    const std::vector<TocEntry>& Days() const { return days_; }
    const EventList& Events() const { return list_; }
    QTextDocument* EventsDocument() const;
    // The printout of the listed day: title, owner, date, the events.
    std::unique_ptr<QTextDocument> Printout(const QStringList& owner) const;

Q_SIGNALS:
    // A print ran to its end: printed (or written), or not (cancelled, failed).
    void PrintFinished(bool printed);
    // "Report...": the evidence report of the listed days.
    void ReportRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnLoaded(LogLoader::What what, BlockReader::Result result);
    void ListEvents();
    void SetButtons(bool enabled);
    void OnGraphReading(bool reading);
    void OnGraphClosed();
    void OnOwnerRead(BlockReader::Result result);
    bool ServiceMode() const;

    SampleGraphWindow& graph_;
    QLocale locale_;
    LogLoader loader_;
    BlockReader ownerReader_;
    QByteArray owner_;
    DialogPrintChooser dialogs_;
    PrintChooser* printer_ = &dialogs_;
    std::unique_ptr<QPrinter> pending_; // the printer chosen while the owner is read

    std::vector<TocEntry> days_;
    std::optional<TocEntry> chosen_;
    QString chosenText_;
    EventList list_;

    QLabel* reading_;
    QWidget* dataPanel_;
    QComboBox* tocBox_;
    QTextEdit* events_;
    QPushButton* showSamples_;
    QPushButton* printEvents_;
    QPushButton* report_;
    QLabel* startCaption_;
    QLabel* start_;
    QLabel* stopCaption_;
    QLabel* stop_;
};

} // namespace lmt::client
