#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace lmt::client {

// The open and save dialogs, behind an interface so tests answer them by
// script. Nothing when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Asks before replacing an existing file.
    virtual std::optional<QString> SaveFileName(QWidget* parent, const QString& proposed,
                                                const QString& filter) = 0;
    virtual std::optional<QString> OpenFileName(QWidget* parent, const QString& proposed,
                                                const QString& filter) = 0;
};

} // namespace lmt::client
