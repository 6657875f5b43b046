#pragma once

#include <features/FeatureWindow.h>

#include <core/EventLog.h>
#include <core/LogLoader.h>
#include <core/ReportLoader.h>

#include <QLocale>
#include <QPointer>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace lmt::client {

// "Report...": the evidence report of a range of logged days. Pick the first
// and the last day, the PDF and/or the CSV files, the folder (and a name);
// the days are read with a progress bar (day k of n) that Cancel stops
// without writing anything; then the files are written and a box names the
// folder and offers to open it. Opened from the LMT menu (it reads the table
// of contents itself) or from the event log (over it, with its days).
class ReportDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit ReportDialog(FeatureContext& context);
    ~ReportDialog() override;

    void ReportClick(); // LMT › "Report..."
    // The event log's "Report...": `opener` waits, disabled, meanwhile.
    void OpenFromEventLog(QWidget* opener, const std::vector<TocEntry>& toc);

    void CreateClick();
    void CancelClick();

    void SetLocale(const QLocale& locale) { locale_ = locale; }
    void SetTimeZone(const QTimeZone& zone) { zone_ = zone; }
    // Tests and the desktop: choose a folder, open one.
    using FolderChooser = std::function<std::optional<QString>(QWidget*, const QString&)>;
    void SetFolderChooser(FolderChooser chooser);
    void SetFolderOpener(std::function<void(const QString&)> opener);

    ReportLoader& Loader() { return loader_; }
    bool Reading() const { return loader_.Running() || toc_.Running(); }
    const std::vector<QDate>& Dates() const { return dates_; }

Q_SIGNALS:
    // The logged days are in the day boxes.
    void DaysListed();
    // The files were written (true), or the report ended without them.
    void ReportFinished(bool written);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ListDays(const std::vector<TocEntry>& toc);
    void OnToc(LogLoader::What what, BlockReader::Result result);
    void OnProgress(int day, int days, int percent);
    void OnRead(BlockReader::Result result);
    void SetBusy(bool busy);
    void BrowseClick();
    bool Check();
    void Finish();

    QLocale locale_;
    QTimeZone zone_;
    LogLoader toc_;
    ReportLoader loader_;
    std::vector<TocEntry> entries_;
    std::vector<QDate> dates_;
    QPointer<QWidget> opener_;
    bool fromEventLog_ = false;
    FolderChooser chooseFolder_;
    std::function<void(const QString&)> openFolder_;
    // What a running report writes.
    QString folder_;
    QString name_;
    bool pdf_ = true;
    bool csv_ = true;

    QComboBox* first_;
    QComboBox* last_;
    QCheckBox* pdfBox_;
    QCheckBox* csvBox_;
    QLineEdit* folderEdit_;
    QPushButton* browse_;
    QLineEdit* nameEdit_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* create_;
    QPushButton* cancel_;
};

} // namespace lmt::client
