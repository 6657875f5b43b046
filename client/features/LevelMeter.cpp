/*
 * Classifies a level against a limit and draws it as a horizontal bar on a fixed dBA scale.
 * SetReading stores the level and the optional limit, publishes the zone as the widget's "zone"
 * property and schedules a repaint. paintEvent lays the bar out from the font metrics and maps
 * each dBA value to an x position through XOf, which clamps to the Lowest..Highest range. ZoneOf
 * decides both the property and the fill colour, so the two always agree.
 */
#include <features/LevelMeter.h>

#include <QPainter>

#include <algorithm>

namespace lmt::client {

namespace {
constexpr int kNearBand = 3; // dB below the limit that count as near it
constexpr int kBarHeight = 24;
const QColor kSafe(0x2e, 0x7d, 0x32);
const QColor kNear(0xef, 0x8f, 0x00);
const QColor kOver(0xc6, 0x28, 0x28);

QColor ZoneColour(LevelZone zone) {
    switch (zone) {
    case LevelZone::Safe:
        return kSafe;
    case LevelZone::Near:
        return kNear;
    case LevelZone::Over:
        return kOver;
    }
    return kSafe;
}
} // namespace

// With a limit of 100, 101 is Over, 97 to 100 are Near (the limit itself counts as near), and 96
// and below are Safe.
LevelZone ZoneOf(int levelDbA, int limitDbA) {
    if (levelDbA > limitDbA)
        return LevelZone::Over;
    if (levelDbA >= limitDbA - kNearBand)
        return LevelZone::Near;
    return LevelZone::Safe;
}

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LevelBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LevelMeter::SetReading(int levelDbA, std::optional<int> limitDbA) {
    level_ = levelDbA;
    limit_ = limitDbA;
    // The property holds the enum's index (0 Safe, 1 Near, 2 Over), or -1 when no limit is known.
    setProperty("zone", limit_ ? int(ZoneOf(level_, *limit_)) : -1);
    update();
}

QSize LevelMeter::sizeHint() const {
    return {420, minimumSizeHint().height()};
}

QSize LevelMeter::minimumSizeHint() const {
    const QFontMetrics fm(font());
    // A top offset of 6 leaves room for the notch, then come the bar, a 4 pixel gap and one line
    // of scale numbers, matching the layout in paintEvent.
    return {240, 6 + kBarHeight + 4 + fm.height() + 2};
}

double LevelMeter::XOf(double dbA, const QRectF& bar) const {
    // Values outside the scale are pinned to its ends. For example, 85 dBA gives t = (85 - 40) /
    // 90 = 0.5, the middle of the bar, and 30 dBA gives the left edge.
    const double t =
        (std::clamp(dbA, double(Lowest), double(Highest)) - Lowest) / double(Highest - Lowest);
    return bar.left() + t * bar.width();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    const QString unit = QStringLiteral("dBA");
    // Half the width of a three-digit number keeps the centred end labels inside the widget. The
    // unit text and a 6 pixel gap are taken off the right.
    const double margin = fm.horizontalAdvance(QStringLiteral("130")) / 2.0 + 2;
    const QRectF bar(margin, 6, width() - 2 * margin - fm.horizontalAdvance(unit) - 6, kBarHeight);

    // The track, with the zones around the limit tinted.
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(bar);
    if (limit_) {
        // Because XOf clamps, a limit near either end of the scale makes the outer tint zero wide
        // instead of drawing outside the bar.
        const double nearFrom = XOf(*limit_ - kNearBand, bar);
        const double at = XOf(*limit_, bar);
        const auto tint = [&](double from, double to, QColor c) {
            c.setAlpha(45);
            p.setBrush(c);
            p.drawRect(QRectF(from, bar.top(), to - from, bar.height()));
        };
        tint(bar.left(), nearFrom, kSafe);
        tint(nearFrom, at, kNear);
        tint(at, bar.right(), kOver);
    }
    // The level.
    const QColor fill = limit_ ? ZoneColour(ZoneOf(level_, *limit_)) : kSafe;
    p.setBrush(fill);
    const double levelX = XOf(level_, bar);
    // The fill is inset by 4 pixels top and bottom. A level at or below 40 dBA draws a fill of
    // zero width.
    p.drawRect(QRectF(bar.left(), bar.top() + 4, levelX - bar.left(), bar.height() - 8));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.drawRect(bar);

    // The scale: a tick and a number every 10 dBA, the unit at the end.
    p.setPen(palette().color(QPalette::WindowText));
    const double textTop = bar.bottom() + 4;
    for (int db = Lowest; db <= Highest; db += 10) {
        const double x = XOf(db, bar);
        p.drawLine(QPointF(x, bar.bottom()), QPointF(x, bar.bottom() + 3));
        const QString n = QString::number(db);
        const double w = fm.horizontalAdvance(n);
        p.drawText(QRectF(x - w / 2 - 1, textTop, w + 2, fm.height()), Qt::AlignCenter, n);
    }
    p.drawText(QRectF(bar.right() + 6, bar.top(), fm.horizontalAdvance(unit) + 2, bar.height()),
               Qt::AlignVCenter | Qt::AlignLeft, unit);

    // The limit: a dark line across the bar with a notch above it.
    if (limit_) {
        const double x = XOf(*limit_, bar);
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        p.drawLine(QPointF(x, bar.top() - 2), QPointF(x, bar.bottom() + 2));
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::WindowText));
        const QPointF notch[3] = {{x - 5, 0}, {x + 5, 0}, {x, 6}};
        p.drawPolygon(notch, 3);
    }
}

} // namespace lmt::client
