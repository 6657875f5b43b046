#pragma once

class QPrinter;
class QWidget;

namespace lmt::client {

// The print dialog, behind an interface so tests choose a printer (or a PDF
// file) by script. False when the user cancels.
class PrintChooser {
public:
    virtual ~PrintChooser() = default;
    virtual bool ChoosePrinter(QPrinter& printer, QWidget* parent) = 0;
};

} // namespace lmt::client
