/*
 * Declares the FileChooser that ClientUpdates uses when no other chooser is set.
 */
#pragma once

#include <features/FileChooser.h>

namespace lmt::client {

// The desktop's file dialogs.
class DialogFileChooser : public FileChooser {
public:
    // Gives nullopt when the user cancels.
    std::optional<QString> SaveFileName(QWidget* parent, const QString& proposed,
                                        const QString& filter) override;
    // Gives nullopt when the user cancels.
    std::optional<QString> OpenFileName(QWidget* parent, const QString& proposed,
                                        const QString& filter) override;
};

} // namespace lmt::client
