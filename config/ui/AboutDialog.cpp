/*
 * Builds the about window as a tool window: a titled group holding the icon, a bold program line,
 * the version and the date, all centred, above a button that closes the window. Retranslate sets
 * the texts and fixes the size, and the icon is taken from the window's icon each time the window
 * is shown.
 */
#include <ui/AboutDialog.h>

#include <core/Texts.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::config {

AboutDialog::AboutDialog(const ProgramLanguage& language, QWidget* mainWindow)
    : ToolWindow(mainWindow), language_(language) {
    setObjectName(QStringLiteral("TAboutInfo"));
    auto* layout = new QVBoxLayout(this);
    group_ = new QGroupBox(this);
    group_->setObjectName(QStringLiteral("GroupBox1"));
    auto* inner = new QVBoxLayout(group_);
    program_ = new QLabel(group_);
    QFont bold = program_->font();
    bold.setBold(true);
    program_->setFont(bold);
    version_ = new QLabel(group_);
    date_ = new QLabel(group_);
    icon_ = new QLabel(group_);
    icon_->setObjectName(QStringLiteral("ProgramIcon"));
    icon_->setMinimumHeight(48); // the icon comes with the window's icon
    for (QLabel* l : {icon_, program_, version_, date_}) {
        l->setAlignment(Qt::AlignHCenter);
        inner->addWidget(l);
    }
    back_ = new QPushButton(this);
    back_->setObjectName(QStringLiteral("Back"));
    layout->addWidget(group_);
    layout->addWidget(back_, 0, Qt::AlignHCenter);
    connect(back_, &QPushButton::clicked, this, &QWidget::close);
    // Called here so the window has its texts and its fixed size before it is first shown.
    Retranslate();
}

void AboutDialog::Retranslate() {
    setWindowTitle(language_.Text(txt::AboutCaption));
    group_->setTitle(language_.Text(txt::SoftwareInformation));
    program_->setText(language_.Text(txt::ProgramLine));
    back_->setText(language_.Text(txt::CloseAbout));
    // The same in every language.
    version_->setText(QStringLiteral("V4.04"));
    date_->setText(QStringLiteral("8 augustus 2005"));
    // The size follows the texts of the current language, but the width never drops below 300
    // pixels.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void AboutDialog::showEvent(QShowEvent* event) {
    // The program's icon, once the program has set it.
    icon_->setPixmap(windowIcon().pixmap(48, 48));
    ToolWindow::showEvent(event);
}

} // namespace lmt::config
