#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace lmt::update {

// "Updates available": one line saying what is new and a "Close" button that
// hides the window. The client's and the server's notices are all this
// window with their own names and texts.
class UpdateNoticeWindow : public QWidget {
    Q_OBJECT
public:
    UpdateNoticeWindow(const QString& objectName, QWidget* parent = nullptr);
    void SetTexts(const QString& caption, const QString& notice, const QString& close);
    // A line under the notice naming the version found ("Version found:
    // 1.0.3"); empty hides it.
    void SetVersionLine(const QString& text);
    // Shows the window in front of the others.
    void Present();
    QString Notice() const;
    QString VersionLine() const;

private:
    QLabel* label_;
    QLabel* version_;
    QPushButton* close_;
};

} // namespace lmt::update
