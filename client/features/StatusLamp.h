#pragma once

#include <QColor>
#include <QWidget>

namespace lmt::client {

// A lamp with its name beside it, read as on or off at a glance: lit in its
// colour, or dark grey. The name stays readable either way. The "lit"
// property carries the state for tests and scripts.
class StatusLamp : public QWidget {
    Q_OBJECT
public:
    StatusLamp(const QColor& litColor, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return text_; }
    bool Lit() const { return lit_; }
    void SetLit(bool lit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor litColor_;
    bool lit_ = false;
};

} // namespace lmt::client
