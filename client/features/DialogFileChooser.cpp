/*
 * Both methods open the platform's modal file dialog with no caption, the proposed name and the
 * filter, and turn the empty string returned on cancel into nullopt.
 */
#include <features/DialogFileChooser.h>

#include <QFileDialog>

namespace lmt::client {

std::optional<QString> DialogFileChooser::SaveFileName(QWidget* parent, const QString& proposed,
                                                       const QString& filter) {
    // Modal: returns only after the user picks a name or cancels.
    const QString name = QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> DialogFileChooser::OpenFileName(QWidget* parent, const QString& proposed,
                                                       const QString& filter) {
    // An empty name means the dialog was cancelled.
    const QString name = QFileDialog::getOpenFileName(parent, QString(), proposed, filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace lmt::client
