#pragma once

#include <QObject>
#include <QTimer>

#include <array>

namespace lmt::server {

// The eight traffic lamps of the serial link. Each is lit while its counter,
// counted down in 100 ms ticks, is above zero. The tick runs only while a
// lamp is lit, so an idle link costs no wake-ups.
class TrafficIndicators : public QObject {
    Q_OBJECT
public:
    enum Lamp { TX, RX, TXACK, TXNACK, RXACK, RXNACK, TXFault, RXFault, LampCount };

    explicit TrafficIndicators(int tickMs = 100, QObject* parent = nullptr);

    // Sets the lamp's counter (3, 5 or 30 ticks by lamp, as the link does).
    void Light(Lamp lamp);
    int Counter(Lamp lamp) const { return counters_[lamp]; }
    bool Lit(Lamp lamp) const { return counters_[lamp] > 0; }

    static const char* Name(Lamp lamp); // "TX", "RX", "TXACK" ...
    static int Ticks(Lamp lamp);

    // One tick by hand (tests).
    void Tick();

Q_SIGNALS:
    // A lamp went on or off.
    void Changed(lmt::server::TrafficIndicators::Lamp lamp, bool lit);

private:
    QTimer timer_;
    std::array<int, LampCount> counters_{};
};

} // namespace lmt::server
