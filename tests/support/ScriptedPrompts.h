#pragma once

#include <Prompts.h>

#include <QList>
#include <QString>

namespace lmt {

// The boxes a test expects, answered from a script in order; every prompt is
// recorded so the test can check caption and text. With the script empty it
// answers the default button, as a user pressing Enter would.
class ScriptedPrompts : public Prompts {
public:
    struct Asked {
        Kind kind;
        QString caption;
        QString text;
        Buttons buttons;
        Button answer;
    };

    void Script(Button answer) { script_.append(answer); }
    const QList<Asked>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }

    Button Ask(Kind kind, const QString& caption, const QString& text, Buttons buttons,
               Button defaultButton) override {
        const Button answer = script_.isEmpty() ? defaultButton : script_.takeFirst();
        log_.append({kind, caption, text, buttons, answer});
        return answer;
    }

private:
    QList<Button> script_;
    QList<Asked> log_;
};

} // namespace lmt
