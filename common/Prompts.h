#pragma once

#include <QString>

namespace lmt {

// Every modal question or message of the programs goes through this interface,
// so the windows show a message box, --headless and lmtctl never block on one,
// and tests answer by script.
class Prompts {
public:
    enum class Kind { Question, Information, Warning, Error };
    enum Button {
        NoButton = 0,
        Ok = 1,
        Cancel = 2,
        Yes = 4,
        No = 8,
        Abort = 16,
        Retry = 32,
        Ignore = 64
    };
    using Buttons = int; // OR of Button

    virtual ~Prompts() = default;

    // Shows text under caption with the given buttons; returns the button chosen.
    virtual Button Ask(Kind kind, const QString& caption, const QString& text, Buttons buttons,
                       Button defaultButton) = 0;

    // Short forms.
    bool YesNo(const QString& caption, const QString& text, Button defaultButton = Yes) {
        return Ask(Kind::Question, caption, text, Yes | No, defaultButton) == Yes;
    }
    void Info(const QString& caption, const QString& text) {
        Ask(Kind::Information, caption, text, Ok, Ok);
    }
    void Warning(const QString& caption, const QString& text) {
        Ask(Kind::Warning, caption, text, Ok, Ok);
    }
    void Error(const QString& caption, const QString& text) {
        Ask(Kind::Error, caption, text, Ok, Ok);
    }
};

// For programs without windows: writes the message to standard error and
// answers the default button.
class ConsolePrompts : public Prompts {
public:
    Button Ask(Kind kind, const QString& caption, const QString& text, Buttons buttons,
               Button defaultButton) override;
};

} // namespace lmt
