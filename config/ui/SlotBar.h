#pragma once

#include <QColor>
#include <QWidget>

namespace lmt::config {

// The colour of a bar of the day graph: it follows the attenuation, from
// green at 0 dB through yellow to red at 20 dB.
QColor AttenuationColour(int attenuation);

// One bar of the day graph: a filled rectangle without outline, or, for the
// part of the day before the first slot (the day before's last attenuation),
// diagonal hatching.
class SlotBar : public QWidget {
    Q_OBJECT
public:
    explicit SlotBar(bool hatched, QWidget* parent = nullptr);

    void SetColour(const QColor& colour);
    const QColor& Colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    bool hatched_;
};

// The graph's background, money green, with a faint line every 5 dB.
class SlotCanvasWidget : public QWidget {
    Q_OBJECT
public:
    explicit SlotCanvasWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A legend swatch: a bar's hatching, or the colour scale from 0 to 20 dB.
class LegendSwatch : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Hatched, Scale };
    explicit LegendSwatch(Kind kind, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};

} // namespace lmt::config
