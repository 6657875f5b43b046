#pragma once

#include <features/Captioner.h>
#include <features/FeatureContext.h>

#include <core/LiveStatus.h>

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace lmt::client {

class LevelMeter;
class StatusLamp;

// The main window's body: the program's name while nothing answers; the
// limiter's level on a dBA bar with the limit in force marked, how far it is
// from the limit, the attenuation and the status lamps while a limiter
// answers; the display unit's state, labelled, while a display answers.
class LiveView : public QWidget {
    Q_OBJECT
public:
    LiveView(FeatureContext& context, QWidget* parent = nullptr);

    const LiveStatus& Model() const { return model_; }

private:
    void Render();
    QLabel* Caption(const char* name, const LanguageEntry& entry);
    QLabel* Value(const char* name, int pointScale);
    StatusLamp* Lamp(const char* name, const LanguageEntry& entry, const QColor& lit);

    FeatureContext& ctx_;
    Captioner captions_;
    LiveStatus model_;
    QStackedLayout* pages_ = nullptr;
    QWidget* logoPage_ = nullptr;
    QWidget* limiterPage_ = nullptr;
    QWidget* displayPage_ = nullptr;
    QLabel* level_ = nullptr;
    LevelMeter* levelBar_ = nullptr;
    QLabel* headroom_ = nullptr;
    QLabel* limit_ = nullptr;
    QLabel* attenuation_ = nullptr;
    StatusLamp* sanction_ = nullptr;
    StatusLamp* cover_ = nullptr;
    StatusLamp* muted_ = nullptr;
    StatusLamp* notice_ = nullptr;
    QLabel* displayState_ = nullptr;
    QLabel* displayMicrophone_ = nullptr;
};

} // namespace lmt::client
