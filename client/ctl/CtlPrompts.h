#pragma once

#include <Prompts.h>

namespace lmt::client::ctl {

// lmtctl has nobody to show a box to or to ask: a message goes nowhere (the
// command ends with its own line), and a question is answered No, since
// nobody is there to agree or to wait. The only question the core asks on
// lmtctl's paths is the no-data watchdog's "Do you want to wait?"; lmtctl's
// reads run that watchdog for --timeout, so the read ends once --timeout has
// passed without an answer.
class CtlPrompts : public Prompts {
public:
    Button Ask(Kind, const QString&, const QString&, Buttons buttons,
               Button defaultButton) override {
        return (buttons & No) ? No : defaultButton;
    }
};

} // namespace lmt::client::ctl
