/*
 * Draws a round lamp, filled with a radial gradient in its colour when lit or in grey when not,
 * with its name to the right; the setters store the state and schedule a repaint.
 */
#include <features/StatusLamp.h>

#include <QPainter>

namespace lmt::client {

namespace {
// Pixels between lamp and name, shared by sizing and painting.
constexpr int kGap = 6;
}

StatusLamp::StatusLamp(const QColor& litColor, QWidget* parent)
    : QWidget(parent), litColor_(litColor) {
    setProperty("lit", false);
}

void StatusLamp::SetText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    // The size hint depends on the text, so the layout must be told to ask again.
    updateGeometry();
    update();
}

void StatusLamp::SetLit(bool lit) {
    lit_ = lit;
    setProperty("lit", lit);
    update();
}

QSize StatusLamp::sizeHint() const {
    QFont bold = font(); // lit names are bold: room for that
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int d = fm.height();
    return {d + kGap + fm.horizontalAdvance(text_) + 4, d + 4};
}

void StatusLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Lamp diameter is two pixels under the font's line height, e.g. 14 for a 16-pixel line.
    const int d = QFontMetrics(font()).height() - 2;
    const QRectF lamp(1, (height() - d) / 2.0, d, d);
    const QColor base = lit_ ? litColor_ : QColor(0x9e, 0x9e, 0x9e);
    QRadialGradient glow(lamp.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    glow.setColorAt(0, base.lighter(lit_ ? 170 : 120));
    glow.setColorAt(1, lit_ ? base : base.darker(120));
    p.setBrush(glow);
    p.setPen(QPen(base.darker(160), 1));
    p.drawEllipse(lamp);
    QFont f = font();
    f.setBold(lit_);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(int(lamp.right()) + kGap, 0, width(), height()),
               Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace lmt::client
