/*
 * Builds the day graph: a canvas with four slot bars, dB labels on the left, hour labels below,
 * and a legend. The constructor places the plot by hand from the canvas rectangle that SlotCanvas
 * gives. Show places and colours the bars from SlotBars and the day's attenuations. Retranslate
 * relabels everything and calls Show again with the last day, so the bar tooltips follow the
 * language too.
 */
#include <ui/SlotChart.h>

#include <ui/SlotBar.h>

#include <core/SlotEditing.h>
#include <core/Texts.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace lmt::config {

namespace {
constexpr int AxisStepDb = 5;
constexpr int HourStep = 6;
constexpr int Gap = 4; // between the axis texts and the canvas

QFont Smaller(QFont font) {
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}
} // namespace

SlotChart::SlotChart(const ProgramLanguage& language, QWidget* parent)
    : QWidget(parent), language_(language) {
    const QRect graph = SlotCanvas();
    const QFont small = Smaller(font());
    const QFontMetrics fm(small);
    // Sized for the text of the lowest value, -MaxAttenuation, plus 4 pixels.
    const int axisWidth = fm.horizontalAdvance(DbText(-MaxAttenuation, language_)) + 4;
    const int lineHeight = fm.height();

    // The canvas with its axis on the left and the hours below, placed by hand
    // so the texts line up with the graph's own scale.
    auto* plot = new QWidget(this);
    plot->setObjectName(QStringLiteral("Plot"));
    const int left = axisWidth + Gap;
    const int top = lineHeight / 2; // room for the top axis text
    canvas_ = new SlotCanvasWidget(plot);
    canvas_->setObjectName(QStringLiteral("Canv"));
    canvas_->setGeometry(left, top, graph.width(), graph.height());
    for (int b = 0; b < 4; ++b) {
        // Children of the canvas, so their geometry is in canvas coordinates; only the first, the
        // part before the day's first slot, is hatched.
        bars_[size_t(b)] = new SlotBar(b == 0, canvas_); // TS0 hatched
        bars_[size_t(b)]->setObjectName(QStringLiteral("TS%1").arg(b));
    }
    for (int i = 0; i < int(axis_.size()); ++i) {
        QLabel* mark = new QLabel(plot);
        mark->setObjectName(QStringLiteral("Axis%1").arg(i));
        mark->setFont(small);
        mark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Each mark is centred on its dB line: with a 140-pixel canvas and MaxAttenuation 20, mark
        // 2 (-10 dB) sits at top + 2*5*140/20 = top + 70.
        const int y = top + i * AxisStepDb * graph.height() / MaxAttenuation;
        mark->setGeometry(0, y - lineHeight / 2, axisWidth, lineHeight);
        axis_[size_t(i)] = mark;
    }
    const int hoursTop = top + graph.height() + 2;
    const int hourWidth = fm.horizontalAdvance(QStringLiteral("24:00")) + 6;
    for (int h = 0; h <= 24; h += HourStep) {
        auto* hour = new QLabel(QStringLiteral("%1:00").arg(h), plot);
        hour->setFont(small);
        const int x = left + h * graph.width() / 24;
        // Hour texts are centred on their tick but clamped inside the canvas width, so 0:00 starts
        // at the left edge and 24:00 ends at the right; the alignment below matches this.
        const int at = std::clamp(x - hourWidth / 2, left, left + graph.width() - hourWidth);
        hour->setGeometry(at, hoursTop, hourWidth, lineHeight);
        hour->setAlignment(h == 0 ? Qt::AlignLeft : h == 24 ? Qt::AlignRight : Qt::AlignHCenter);
    }
    // The fixed size covers the axis, the canvas and the hour row, so the vertical layout cannot
    // stretch the hand-placed children.
    plot->setFixedSize(left + graph.width() + 1, hoursTop + lineHeight);

    // The legend: the colour scale, and what the hatching means.
    colourKey_ = new QLabel(this);
    colourKey_->setObjectName(QStringLiteral("ColourKey"));
    scaleFrom_ = new QLabel(this);
    scaleTo_ = new QLabel(this);
    dayBefore_ = new QLabel(this);
    dayBefore_->setObjectName(QStringLiteral("DayBeforeKey"));
    for (QLabel* l : {colourKey_, scaleFrom_, scaleTo_, dayBefore_})
        l->setFont(small);
    auto* scale = new QHBoxLayout;
    // Indented by the axis width so the legend lines start under the canvas.
    scale->setContentsMargins(left, 0, 0, 0);
    scale->setSpacing(4);
    scale->addWidget(colourKey_);
    scale->addSpacing(4);
    scale->addWidget(scaleFrom_);
    scale->addWidget(new LegendSwatch(LegendSwatch::Kind::Scale, this));
    scale->addWidget(scaleTo_);
    scale->addStretch(1);
    auto* hatch = new QHBoxLayout;
    hatch->setContentsMargins(left, 0, 0, 0);
    hatch->setSpacing(4);
    hatch->addWidget(new LegendSwatch(LegendSwatch::Kind::Hatched, this));
    hatch->addWidget(dayBefore_);
    hatch->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(plot);
    layout->addLayout(scale);
    layout->addLayout(hatch);
    Retranslate();
}

void SlotChart::Retranslate() {
    for (int i = 0; i < int(axis_.size()); ++i)
        axis_[size_t(i)]->setText(DbText(-i * AxisStepDb, language_));
    colourKey_->setText(language_.Text(txt::ColourKey));
    scaleFrom_->setText(DbText(0, language_));
    scaleTo_->setText(DbText(-MaxAttenuation, language_));
    dayBefore_->setText(language_.Text(txt::DayBefore));
    Show(shown_); // the hints
}

void SlotChart::Show(const DaySlots& day) {
    shown_ = day;
    const QPoint origin = SlotCanvas().topLeft();
    // Subtracting the top-left of SlotCanvas() turns the rects into positions inside the canvas
    // widget, which is the bars' parent.
    const auto rects = SlotBars(day);
    // Bar 0 shows the attenuation carried over from the day before; bars 1 to 3 show the day's
    // three slots.
    const int atts[4] = {day.PrevAttenuation, day.Att1, day.Att2, day.Att3};
    for (int b = 0; b < 4; ++b) {
        SlotBar* bar = bars_[size_t(b)];
        bar->setGeometry(rects[size_t(b)].translated(-origin));
        bar->SetColour(AttenuationColour(atts[b]));
        bar->setToolTip(SlotHint(day, b, language_));
    }
}

} // namespace lmt::config
