#pragma once

#include <QWidget>

#include <optional>

namespace lmt::client {

// Where a level stands against the limit in force: safe below the limit less
// 3 dB, near from there up to the limit, over above it.
enum class LevelZone { Safe, Near, Over };
LevelZone ZoneOf(int levelDbA, int limitDbA);

// The live level as a bar on a dBA scale, with the limit in force marked on
// it and the zones around the limit tinted behind the bar; the bar takes the
// colour of the zone the level is in.
class LevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int Lowest = 40;   // dBA at the left end
    static constexpr int Highest = 130; // dBA at the right end

    explicit LevelMeter(QWidget* parent = nullptr);

    void SetReading(int levelDbA, std::optional<int> limitDbA);
    int Level() const { return level_; }
    std::optional<int> Limit() const { return limit_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double XOf(double dbA, const QRectF& bar) const;

    int level_ = Lowest;
    std::optional<int> limit_;
};

} // namespace lmt::client
