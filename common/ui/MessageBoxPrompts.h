#pragma once

#include "Prompts.h"

class QWidget;

namespace lmt {

// Prompts shown as modal message boxes over a parent window.
class MessageBoxPrompts : public Prompts {
public:
    explicit MessageBoxPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    Button Ask(Kind kind, const QString& caption, const QString& text, Buttons buttons,
               Button defaultButton) override;

private:
    QWidget* parent_;
};

} // namespace lmt
