#pragma once

#include <QColor>
#include <QWidget>

namespace lmt::server {

// One traffic indicator of the main window: a lamp with its name beside it.
// Lit means enabled, dark means disabled, as the link engine's counters say.
class IndicatorLamp : public QWidget {
    Q_OBJECT
public:
    IndicatorLamp(const QString& name, const QColor& litColor, QWidget* parent = nullptr);

    bool Lit() const { return isEnabled(); }
    void SetLit(bool lit) { setEnabled(lit); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor litColor_;
};

} // namespace lmt::server
