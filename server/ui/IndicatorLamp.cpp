/*
 * Draws one lamp widget: a shaded circle about one font height across, with its name beside it,
 * where lit is the widget's enabled state. sizeHint reserves room for the circle, the gap and the
 * text, and paintEvent draws the lit colour or the disabled button colour.
 */
#include "IndicatorLamp.h"

#include <ReadableText.h>

#include <QPainter>

namespace lmt::server {

namespace {
constexpr int kGap = 6;
}

IndicatorLamp::IndicatorLamp(const QString& name, const QColor& litColor, QWidget* parent)
    : QWidget(parent), text_(name), litColor_(litColor) {
    setObjectName(name);
    // Starts dark, since Lit and the painting both read the enabled state.
    setEnabled(false);
    setToolTip(name);
}

QSize IndicatorLamp::sizeHint() const {
    const QFontMetrics fm(font());
    const int d = fm.height();
    // Example: a font height of 16 gives a hint 18 pixels high, while paintEvent draws a circle of
    // 14 at x 1, leaving a margin on every side.
    return {d + kGap + fm.horizontalAdvance(text_) + 2, d + 2};
}

void IndicatorLamp::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    const int d = fm.height() - 2;
    const QRectF lamp(1, (height() - d) / 2.0, d, d);
    const bool lit = isEnabled();
    // The gradient's centre sits a fifth of the diameter up and left of the circle's centre, which
    // gives the highlight.
    QRadialGradient glow(lamp.center() - QPointF(d / 5.0, d / 5.0), d / 1.5);
    const QColor base = lit ? litColor_ : palette().color(QPalette::Disabled, QPalette::Button);
    glow.setColorAt(0, lit ? base.lighter(170) : base.lighter(115));
    glow.setColorAt(1, lit ? base : base.darker(125));
    p.setBrush(glow);
    p.setPen(QPen(lit ? base.darker(170) : palette().color(QPalette::Mid), 1));
    p.drawEllipse(lamp);
    // The lamp shows the state; the name stays readable either way.
    p.setPen(lit ? palette().color(QPalette::Active, QPalette::WindowText) : DimmedText(palette()));
    // The text starts kGap pixels right of the circle and is centred vertically over the full
    // height.
    p.drawText(QRect(int(lamp.right()) + kGap, 0, width(), height()),
               Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace lmt::server
