/*
 * Shows prompts as modal message boxes. The kind picks the icon, and a table translates the
 * program's button flags to Qt standard buttons and back. An answer outside the table returns the
 * default button.
 */
#include "MessageBoxPrompts.h"

#include <QMessageBox>

namespace lmt {

namespace {
struct ButtonPair {
    Prompts::Button ours;
    QMessageBox::StandardButton qt;
};
// Each Prompts button has one Qt counterpart here. NoButton has none, so a NoButton default leaves
// the box without a default button.
constexpr ButtonPair kButtons[] = {
    {Prompts::Ok, QMessageBox::Ok},         {Prompts::Cancel, QMessageBox::Cancel},
    {Prompts::Yes, QMessageBox::Yes},       {Prompts::No, QMessageBox::No},
    {Prompts::Abort, QMessageBox::Abort},   {Prompts::Retry, QMessageBox::Retry},
    {Prompts::Ignore, QMessageBox::Ignore},
};
} // namespace

Prompts::Button MessageBoxPrompts::Ask(Kind kind, const QString& caption, const QString& text,
                                       Buttons buttons, Button defaultButton) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Kind::Question:
        icon = QMessageBox::Question;
        break;
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    QMessageBox::StandardButtons qtButtons;
    QMessageBox::StandardButton qtDefault = QMessageBox::NoButton;
    for (const ButtonPair& b : kButtons) {
        // The buttons value is a bit OR, so Yes | No (4 | 8) adds both Qt buttons.
        if (buttons & b.ours)
            qtButtons |= b.qt;
        if (b.ours == defaultButton)
            qtDefault = b.qt;
    }
    QString shown = text;
    // Carriage returns become line breaks, so a multi-line text shows on separate lines in the
    // box.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, caption, shown, qtButtons, parent_);
    // Texts may carry words from outside (the update server's replies, its
    // error pages, names from files): they are shown as written, never as
    // rich text with links to follow.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(qtDefault);
    const int answer = box.exec();
    for (const ButtonPair& b : kButtons)
        if (answer == b.qt)
            return b.ours;
    return defaultButton;
}

} // namespace lmt
