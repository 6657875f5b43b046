#pragma once

#include <features/Captioner.h>
#include <features/FeatureContext.h>

#include <core/LiveStatus.h>

#include <QWidget>

class QLabel;
class QProgressBar;
class QStackedLayout;

namespace lmt::client {

// The main window's body: the program's name while nothing answers; the
// limiter's level, the limit in force, the attenuation and the status marks
// while a limiter answers; the display unit's state while a display answers.
class LiveView : public QWidget {
    Q_OBJECT
public:
    LiveView(FeatureContext& context, QWidget* parent = nullptr);

    const LiveStatus& Model() const { return model_; }

private:
    void Render();
    QLabel* Caption(const char* name, const LanguageEntry& entry);
    QLabel* Value(const char* name, int pointScale);
    QLabel* Mark(const char* name, const LanguageEntry& entry);

    FeatureContext& ctx_;
    Captioner captions_;
    LiveStatus model_;
    QStackedLayout* pages_ = nullptr;
    QWidget* logoPage_ = nullptr;
    QWidget* limiterPage_ = nullptr;
    QWidget* displayPage_ = nullptr;
    QLabel* level_ = nullptr;
    QProgressBar* levelBar_ = nullptr;
    QLabel* limit_ = nullptr;
    QLabel* attenuation_ = nullptr;
    QLabel* sanction_ = nullptr;
    QLabel* cover_ = nullptr;
    QLabel* muted_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* displayState_ = nullptr;
    QLabel* displayMicrophone_ = nullptr;
};

} // namespace lmt::client
