#pragma once

#include <features/FeatureWindow.h>

#include <core/ServerProbe.h>
#include <core/ServerSearch.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lmt::client {

// The Communications dialog: this computer or a network address (typed, or
// found by the broadcast search), a connection test, and the keys of
// "Connection" in LMT9.ini written when it closes.
class CommunicationsDialog : public FeatureWindow {
    Q_OBJECT
public:
    // searchTarget: where the search request goes (the broadcast address; a
    // single host in tests).
    CommunicationsDialog(FeatureContext& context,
                         QHostAddress searchTarget = QHostAddress(QHostAddress::Broadcast));

    // Menu "Communications": shown with the main window disabled.
    void OpenCommunications();

    // The field with every blank removed ("..." when empty).
    QString AddressWithoutBlanks() const;
    // Puts a dotted address into the masked field.
    void SetAddress(const QString& address);

    ServerProbe& Probe() { return probe_; }
    ServerSearch& Search() { return search_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateEnabled();
    void TstButtonClick();
    void AutoSearchClick();
    void OnProbeFinished(ServerProbe::Result result, const QString& error);

    QRadioButton* direct_;
    QRadioButton* network_;
    QRadioButton* encrypto_;
    QRadioButton* encryptoff_;
    QLabel* ipLabel_;
    QLineEdit* address_;
    QPushButton* autoSearch_;
    QPushButton* test_;
    QPushButton* ok_;
    bool testing_ = false; // the test button says "Cancel"
    ServerProbe probe_;
    ServerSearch search_;
};

} // namespace lmt::client
