#pragma once

#include <QObject>

#include <array>

class QAction;

namespace lmt::client {

class ClientCore;

// The limiter menu's "Set LMT Language": each entry writes the limiter's
// display texts and language code in its language (LimiterLanguageWrites),
// without waiting for answers, and ticks itself through the core's cached
// limiter language, which the main window's ticks follow.
class LimiterLanguageMenu : public QObject {
    Q_OBJECT
public:
    // The four entries by program language index (English, Dutch, French, German).
    LimiterLanguageMenu(ClientCore& core, const std::array<QAction*, 4>& entries,
                        QObject* parent = nullptr);

    void SetLimiterEnglish();
    void SetLimiterDutch();
    void SetLimiterGerman();
    void SetLimiterFrench();

private:
    void Choose(int languageIndex);

    ClientCore& core_;
};

} // namespace lmt::client
