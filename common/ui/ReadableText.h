#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace lmt {

// The contrast ratio of two colours, 1 to 21 (relative luminance, sRGB).
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast a dimmed label keeps: "off" shows as dimmer text, never
// as unreadable text.
inline constexpr double MinimumTextContrast = 4.5;

// A dimmed text colour of a palette: as far from the active text towards the
// background as it can go while it keeps a little above the minimum contrast
// against both the window and the base colour.
QColor DimmedText(const QPalette& palette);

// Gives the widget (and its children) the dimmed colour for disabled text, so
// a disabled control that shows "off" stays readable.
void KeepDisabledTextReadable(QWidget* widget);

} // namespace lmt
