/*
 * Lays out the limiter status as a grid of rows: a name label in column 0, a selectable value
 * label in column 1, and the port-choosing button in column 2 of the port row. Show fills only the
 * values, and Retranslate fills only the names and the group title, so the two can be called in
 * either order. Rows are indexed by the Row enum, so ValueNames, the texts array in Show and the
 * names array in Retranslate must list their entries in the same order as PortRow..UploadRow.
 */
#include <ui/StatusPanel.h>

#include <core/Texts.h>

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace lmt::config {

namespace {
// objectNames of the values, for tests and scripts.
const char* const ValueNames[] = {"PortValue",     "LimiterValue",  "ModelValue",
                                  "FirmwareValue", "DownloadValue", "UploadValue"};
} // namespace

StatusPanel::StatusPanel(QAction* choosePort, QWidget* parent) : QGroupBox(parent) {
    setObjectName(QStringLiteral("StatusPanel"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int r = 0; r < RowCount; ++r) {
        names_[r] = new QLabel(this);
        values_[r] = new QLabel(this);
        values_[r]->setObjectName(QLatin1String(ValueNames[r]));
        values_[r]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        names_[r]->setBuddy(values_[r]);
        grid->addWidget(names_[r], r, 0);
        grid->addWidget(values_[r], r, 1);
    }
    // The bold font starts from the value labels' own font, so only the weight changes; only the
    // port and limiter values get it.
    QFont bold = values_[LimiterRow]->font();
    bold.setBold(true);
    values_[PortRow]->setFont(bold);
    values_[LimiterRow]->setFont(bold);
    // The port is chosen right where it is shown.
    portButton_ = new QToolButton(this);
    portButton_->setObjectName(QStringLiteral("PortButton"));
    portButton_->setDefaultAction(choosePort);
    grid->addWidget(portButton_, PortRow, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
}

void StatusPanel::Show(const LimiterStatusText& t) {
    const QString* texts[RowCount] = {&t.Port,     &t.Limiter,  &t.Model,
                                      &t.Firmware, &t.Download, &t.Upload};
    for (int r = 0; r < RowCount; ++r)
        values_[r]->setText(*texts[r]);
}

void StatusPanel::Retranslate(const ProgramLanguage& language) {
    setTitle(language.Text(txt::StatusGroup));
    const LanguageEntry* names[RowCount] = {&txt::PortLabel,     &txt::LimiterLabel,
                                            &txt::ModelLabel,    &txt::FirmwareLabel,
                                            &txt::DownloadLabel, &txt::UploadLabel};
    for (int r = 0; r < RowCount; ++r)
        names_[r]->setText(language.Text(*names[r]));
}

} // namespace lmt::config
