#pragma once

#include <features/PrintChooser.h>

namespace lmt::client {

// The desktop's print dialog; its "print to file" gives a PDF.
class DialogPrintChooser : public PrintChooser {
public:
    bool ChoosePrinter(QPrinter& printer, QWidget* parent) override;
};

} // namespace lmt::client
