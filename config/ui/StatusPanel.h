#pragma once

#include <Language.h>
#include <core/LimiterStatus.h>

#include <QGroupBox>

class QAction;
class QLabel;
class QToolButton;

namespace lmt::config {

// The main window's account of the limiter: the port, whether a limiter
// answers there, its type and firmware, and the last download and upload.
class StatusPanel : public QGroupBox {
    Q_OBJECT
public:
    // choosePort: the menu's "Select comport", offered beside the port.
    StatusPanel(QAction* choosePort, QWidget* parent = nullptr);

    void Show(const LimiterStatusText& text);
    void Retranslate(const ProgramLanguage& language);

private:
    enum Row { PortRow, LimiterRow, ModelRow, FirmwareRow, DownloadRow, UploadRow, RowCount };
    QLabel* names_[RowCount];
    QLabel* values_[RowCount];
    QToolButton* portButton_;
};

} // namespace lmt::config
