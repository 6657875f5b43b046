/*
 * Shows the device details held in image_ in a fixed-width tool window whose labels are placed by
 * hand: a group with the text and the date, a status line under it, and a Close row. The labels
 * are filled in showEvent, each time the window appears, from DescribeDevice. DescribeDevice also
 * gives the height at which the Close row sits, and the window's size follows from it.
 */
#include <ui/SystemInfoDialog.h>

#include <core/DeviceInfoView.h>
#include <core/Texts.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace lmt::config {

namespace {
constexpr int FormWidth = 300;
constexpr int ButtonRowHeight = 36; // "Close" under the information
} // namespace

SystemInfoDialog::SystemInfoDialog(const ConfigImage& image, const ProgramLanguage& language,
                                   QWidget* mainWindow)
    : ToolWindow(mainWindow), image_(image), language_(language) {
    setObjectName(QStringLiteral("TSystemInfo"));
    group_ = new QGroupBox(this);
    group_->setObjectName(QStringLiteral("GroupBox1"));
    // The group and labels are inset from FormWidth: 300 - 16 gives a group 284 wide, and 300 - 36
    // gives labels 264 wide.
    group_->setGeometry(8, 4, FormWidth - 16, 78);
    text_ = new QLabel(group_);
    text_->setObjectName(QStringLiteral("Label1"));
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);
    text_->setGeometry(10, 24, FormWidth - 36, 20);
    date_ = new QLabel(group_);
    date_->setObjectName(QStringLiteral("Label2"));
    date_->setGeometry(10, 48, FormWidth - 36, 20);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label3"));
    status_->setGeometry(18, 92, FormWidth - 36, 20);
    // Only shows data: a "Close" at the bottom, placed for each height.
    buttons_ = new QWidget(this);
    QHBoxLayout* row = FinishButtons(false);
    row->setContentsMargins(8, 0, 8, 0);
    buttons_->setLayout(row);
    // A starting size of 300 by 160; showEvent replaces it once the real height is known.
    setFixedSize(FormWidth, 124 + ButtonRowHeight);
    Retranslate();
}

void SystemInfoDialog::Retranslate() {
    setWindowTitle(language_.Text(txt::SystemCaption));
    group_->setTitle(language_.Text(txt::LastUpdatedBy));
    RetranslateFinishButtons(language_);
}

void SystemInfoDialog::showEvent(QShowEvent* event) {
    // QLocale() is the default locale, so dates follow the program's locale setting.
    const DeviceInfoView v = DescribeDevice(image_.Device, language_, QLocale());
    text_->setText(v.Text);
    date_->setText(v.Date);
    status_->setText(v.Status);
    status_->setVisible(v.StatusVisible);
    // The row is 30 pixels tall at v.Height, and the window ends 36 pixels below that point: a
    // Height of 124 gives 300 by 160, the constructor's size.
    buttons_->setGeometry(0, v.Height, FormWidth, ButtonRowHeight - 6);
    setFixedSize(FormWidth, v.Height + ButtonRowHeight);
    ToolWindow::showEvent(event);
}

} // namespace lmt::config
