#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace lmt::update {

// Release notes as the update server sends them, in a read-only memo with a
// vertical scroll bar, and "Close". The client's "What is new" and the
// server's "Update information".
class ReleaseNotesWindow : public QWidget {
    Q_OBJECT
public:
    ReleaseNotesWindow(const QString& objectName, QWidget* parent = nullptr);
    void SetTexts(const QString& caption, const QString& close);
    void SetNotes(const QString& text);
    QString Notes() const;

private:
    QPlainTextEdit* memo_;
    QPushButton* close_;
};

} // namespace lmt::update
