#pragma once

#include <QColor>
#include <QWidget>

namespace lmt::config {

// One bar of the day graph: a filled rectangle without outline, or, for the
// part of the day before the first slot, diagonal hatching over the
// background.
class SlotBar : public QWidget {
    Q_OBJECT
public:
    SlotBar(QColor colour, bool hatched, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    bool hatched_;
};

// The graph's background, money green.
class SlotCanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit SlotCanvasWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace lmt::config
