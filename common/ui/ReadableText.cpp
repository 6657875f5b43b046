/*
 * Measures contrast from sRGB relative luminance and uses it to pick a dimmed text colour.
 * DimmedText moves from the text colour towards the window colour in twentieths and keeps the last
 * step that still reaches the target against both window and base. KeepDisabledTextReadable puts
 * that colour on the disabled text roles.
 */
#include "ReadableText.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lmt {

namespace {
double Channel(double c) {
    // Undoes the sRGB gamma to get linear light; values at or below 0.04045 lie on the linear
    // segment.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) +
           0.0722 * Channel(rgb.blueF());
}
QColor Blend(const QColor& from, const QColor& to, double t) {
    const QColor a = from.toRgb(), b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
// A margin above the minimum, for rounding and anti-aliased edges.
constexpr double kTarget = MinimumTextContrast + 0.5;
} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The added 0.05 keeps the ratio finite for black: black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor DimmedText(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    QColor best = text;
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = Blend(text, window, step / 20.0);
        // The first failing step ends the walk, so if step 1 already fails, the undimmed text
        // colour is returned.
        if (ContrastRatio(candidate, window) < kTarget || ContrastRatio(candidate, base) < kTarget)
            break;
        best = candidate;
    }
    return best;
}

void KeepDisabledTextReadable(QWidget* widget) {
    QPalette p = widget->palette();
    const QColor dim = DimmedText(p);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    widget->setPalette(p);
}

} // namespace lmt
