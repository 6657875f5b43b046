/*
 * Answers prompts without a window: one line on standard error, then the default button.
 */
#include "Prompts.h"

#include <cstdio>

namespace lmt {

Prompts::Button ConsolePrompts::Ask(Kind, const QString& caption, const QString& text, Buttons,
                                    Button defaultButton) {
    QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    // Carriage returns become spaces so the message stays on one line.
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return defaultButton;
}

} // namespace lmt
