/*
 * Paints the parts of the day graph: bars coloured by attenuation, the gridded background and the
 * two legend swatches. Each of these does its drawing in paintEvent, keeping no state beyond a
 * colour or a kind.
 */
#include <ui/SlotBar.h>

#include <core/ConfigImage.h>

#include <QPainter>

#include <algorithm>

namespace lmt::config {

namespace {
constexpr int PixelsPerDb = 7; // the graph's scale, as SlotBars draws it

void PaintHatched(QPainter& p, const QRect& r, const QColor& colour) {
    // A translucent fill under a darker diagonal pattern; the pen is cleared so drawRect leaves no
    // outline.
    QColor fill = colour;
    fill.setAlpha(90);
    p.fillRect(r, fill);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(colour.darker(140), Qt::BDiagPattern));
    p.drawRect(r);
}
} // namespace

QColor AttenuationColour(int attenuation) {
    // Out-of-range values are clamped first. Integer division sets the hue, so half of
    // MaxAttenuation gives 120 / 2 = 60, which is yellow.
    const int a = std::clamp(attenuation, 0, MaxAttenuation);
    // Hue 120 (green) at 0 dB down to 0 (red) at the most attenuation.
    return QColor::fromHsv(120 * (MaxAttenuation - a) / MaxAttenuation, 210, 225);
}

SlotBar::SlotBar(bool hatched, QWidget* parent)
    : QWidget(parent), colour_(AttenuationColour(0)), hatched_(hatched) {}

void SlotBar::SetColour(const QColor& colour) {
    // Skipping equal colours avoids a repaint when Show sets the same attenuation again.
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void SlotBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (hatched_) {
        PaintHatched(p, rect(), colour_);
        return;
    }
    p.fillRect(rect(), colour_);
}

SlotCanvasWidget::SlotCanvasWidget(QWidget* parent) : QWidget(parent) {}

void SlotCanvasWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC0, 0xDC, 0xC0)); // money green
    p.setPen(QColor(0xA4, 0xC4, 0xA4));
    // Lines at every 5 dB strictly between 0 and MaxAttenuation, at 7 pixels per dB, so 5 dB lies
    // at y 35.
    for (int db = 5; db < MaxAttenuation; db += 5)
        p.drawLine(0, db * PixelsPerDb, width() - 1, db * PixelsPerDb);
}

LegendSwatch::LegendSwatch(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setFixedSize(kind == Kind::Scale ? 84 : 16, 12);
}

void LegendSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (kind_ == Kind::Hatched) {
        PaintHatched(p, rect(), AttenuationColour(MaxAttenuation / 2));
        return;
    }
    QLinearGradient scale(0, 0, width(), 0);
    // Stops every 5 dB; between stops the gradient blends the two colours rather than following
    // the hue formula.
    for (int a = 0; a <= MaxAttenuation; a += 5)
        scale.setColorAt(double(a) / MaxAttenuation, AttenuationColour(a));
    p.fillRect(rect(), scale);
}

} // namespace lmt::config
