#include <features/DialogPrintChooser.h>

#include <QPrintDialog>
#include <QPrinter>

namespace lmt::client {

bool DialogPrintChooser::ChoosePrinter(QPrinter& printer, QWidget* parent) {
    // The platform's print dialog is modal by nature, like the file dialogs.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace lmt::client
