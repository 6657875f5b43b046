#pragma once

#include <Language.h>
#include <core/ConfigImage.h>

#include <QWidget>

#include <array>

class QLabel;

namespace lmt::config {

class SlotBar;
class SlotCanvasWidget;

// The day graph of the time slot window: the four bars TS0..TS3 on the
// canvas Canv (the geometry of SlotBars), a dB axis on the left, the hours
// below, and a legend of the colours and the hatching.
class SlotChart : public QWidget {
    Q_OBJECT
public:
    explicit SlotChart(const ProgramLanguage& language, QWidget* parent = nullptr);

    // Draws `day` and gives each bar its hint.
    void Show(const DaySlots& day);
    void Retranslate();

private:
    const ProgramLanguage& language_;
    SlotCanvasWidget* canvas_;
    std::array<SlotBar*, 4> bars_{};
    std::array<QLabel*, 5> axis_{}; // 0, -5, ... -20 dB
    QLabel* colourKey_;
    QLabel* scaleFrom_;
    QLabel* scaleTo_;
    QLabel* dayBefore_;
    DaySlots shown_;
};

} // namespace lmt::config
