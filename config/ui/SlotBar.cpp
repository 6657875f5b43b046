#include <ui/SlotBar.h>

#include <QPainter>

namespace lmt::config {

SlotBar::SlotBar(QColor colour, bool hatched, QWidget* parent)
    : QWidget(parent), colour_(colour), hatched_(hatched) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void SlotBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(colour_, hatched_ ? Qt::BDiagPattern : Qt::SolidPattern));
    p.drawRect(rect());
}

SlotCanvasWidget::SlotCanvasWidget(QWidget* parent) : QWidget(parent) {}

void SlotCanvasWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC0, 0xDC, 0xC0)); // money green
}

} // namespace lmt::config
