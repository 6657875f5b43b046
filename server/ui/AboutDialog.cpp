/*
 * Builds the About window as a top-level widget: the program icon beside a bold title, the version
 * and release date in a group box, and a Close button. The window is created once and Close only
 * hides it, so the same widgets come back when it is shown again. The object names are what tests
 * and style sheets use to find the widgets. The fixed-size constraint locks the window to its
 * layout's size hint, so it cannot be resized.
 */
#include "AboutDialog.h"

#include <ui/AppIcons.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lmt::server {

AboutDialog::AboutDialog(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(ApplicationIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(ApplicationIcon().pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("LMT9 communications server"), this);
    QFont bold = title->font();
    bold.setBold(true);
    // The title is 1.2 times the label's own font size: a 10 pt font becomes 12 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);

    auto* group = new QGroupBox(QStringLiteral("Software Version"), this);
    group->setObjectName(QStringLiteral("SoftwareVersion"));
    auto* grid = new QGridLayout(group);
    auto* version = new QLabel(QLatin1String(Version), group);
    version->setObjectName(QStringLiteral("Version"));
    auto* date = new QLabel(QLatin1String(ReleaseDate), group);
    date->setObjectName(QStringLiteral("ReleaseDate"));
    grid->addWidget(version, 0, 0);
    grid->addWidget(date, 1, 0);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setDefault(true);
    // Hide, not close or delete: the owner keeps the widget and shows it again.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);

    auto* head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace lmt::server
