#pragma once

#include <features/FeatureWindow.h>

#include <core/UploadHistory.h>

#include <QLocale>

#include <array>

class QComboBox;
class QLabel;

namespace lmt::client {

// The limiter's upload history: the date of each of the five last changes,
// and for the chosen one who made it and which groups of settings it changed.
class UploadHistoryDialog : public FeatureWindow {
    Q_OBJECT
public:
    explicit UploadHistoryDialog(FeatureContext& context);

    void InstallerInfoClick(); // "LMT system info" > "Upload history"
    void SetLocale(const QLocale& locale) { locale_ = locale; }

    // An entry's line in the date box: "Monday 10 March 2025 12:05".
    static QString EntryText(const HistoryEntry& entry, const QLocale& locale);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Clear();
    void List();
    void DateSelectSelect(int item);

    QLocale locale_;
    QComboBox* dateSelect_;
    std::array<QLabel*, 7> identity_{};
    std::array<QLabel*, 4> marks_{};
};

} // namespace lmt::client
