/*
 * Runs the Communications dialog, which chooses between this computer and a typed or searched
 * network address, tests that choice and stores it when the window closes. The constructor builds
 * the widgets, captions and signal links and starts on "this computer". showEvent loads the stored
 * choice and activates the search. The Test button toggles `testing_` and starts or cancels
 * `probe_`, whose result is shown only while `testing_` is still set. Auto search asks the user
 * about each server it finds and fills in the accepted address. closeEvent deactivates the search,
 * cancels any test and writes the choice to the settings.
 */
#include <ui/CommunicationsDialog.h>

#include <features/ButtonTexts.h>

#include <core/ClientTexts.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lmt::client {

namespace txt {
// French sets a blank before the colon.
inline constexpr E IpAddress = {"IP:", "IP:", "IP :", "IP:"};
inline constexpr E CommunicationSetup = {"Communication setup", "Communicatie-instellingen",
                                         "Configuration de la communication",
                                         "Kommunikationseinstellungen"};
inline constexpr E LmtConnection = {"LMT connection", "LMT-verbinding", "Connexion LMT",
                                    "LMT-Verbindung"};
inline constexpr E ThisComputer = {"Connected to this computer", "Verbonden met deze computer",
                                   "Connecté à cet ordinateur", "Mit diesem Computer verbunden"};
inline constexpr E OverNetwork = {"Connected over a network", "Verbonden via een netwerk",
                                  "Connecté via un réseau", "Über ein Netzwerk verbunden"};
inline constexpr E UseEncryption = {"Use encryption", "Versleuteling gebruiken",
                                    "Utiliser le chiffrement", "Verschlüsselung verwenden"};
inline constexpr E NoEncryption = {"No encryption", "Geen versleuteling", "Pas de chiffrement",
                                   "Keine Verschlüsselung"};
inline constexpr E AutoSearch = {"Auto search", "Automatisch zoeken", "Recherche automatique",
                                 "Automatisch suchen"};
} // namespace txt

// `search_` is built from the network port in the core options and the target the caller passes,
// so tests can aim the search at a single host. The widgets are parented to the group box or the
// dialog, which owns them.
CommunicationsDialog::CommunicationsDialog(FeatureContext& context, QHostAddress searchTarget)
    : FeatureWindow(context, QStringLiteral("TCommForm")),
      search_(context.core.GetOptions().netPort, std::move(searchTarget)) {
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("LMTConnection"));
    direct_ = new QRadioButton(group);
    direct_->setObjectName(QStringLiteral("Direct"));
    network_ = new QRadioButton(group);
    network_->setObjectName(QStringLiteral("Network"));
    ipLabel_ = new QLabel(group);
    ipLabel_->setObjectName(QStringLiteral("IPLabel"));
    address_ = new QLineEdit(group);
    address_->setObjectName(QStringLiteral("IPAddress"));
    // Up to four groups of up to three digits, shown as typed: "127.0.0.1".
    address_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}")), address_));
    // Fifteen characters fit the longest dotted address: four groups of three digits plus three
    // dots, 4×3+3 = 15.
    address_->setMaxLength(15);
    autoSearch_ = new QPushButton(group);
    autoSearch_->setObjectName(QStringLiteral("AutoSearch"));
    encrypto_ = new QRadioButton(this);
    encrypto_->setObjectName(QStringLiteral("Encrypto"));
    encryptoff_ = new QRadioButton(this);
    encryptoff_->setObjectName(QStringLiteral("Encryptoff"));
    // Radio buttons are exclusive per parent widget. The two encryption buttons share the dialog
    // as parent, so this group makes them exclusive only with each other, apart from the
    // direct/network pair inside the group box.
    auto* encryption = new QButtonGroup(this);
    encryption->addButton(encrypto_);
    encryption->addButton(encryptoff_);
    test_ = new QPushButton(this);
    test_->setObjectName(QStringLiteral("TstButton"));

    auto* grid = new QGridLayout(group);
    grid->addWidget(direct_, 0, 0, 1, 2);
    grid->addWidget(network_, 1, 0, 1, 2);
    grid->addWidget(ipLabel_, 2, 0);
    grid->addWidget(address_, 2, 1);
    grid->addWidget(autoSearch_, 3, 0, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(encrypto_);
    layout->addWidget(encryptoff_);
    // OK closes as the window's close box does, storing the choice.
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("OKButton"));
    ok_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    Caption(this, txt::CommunicationSetup);
    Caption(group, txt::LmtConnection);
    Caption(direct_, txt::ThisComputer);
    Caption(network_, txt::OverNetwork);
    Caption(encrypto_, txt::UseEncryption);
    Caption(encryptoff_, txt::NoEncryption);
    Caption(autoSearch_, txt::AutoSearch);
    Caption(ipLabel_, txt::IpAddress);
    Caption(ok_, txt::OkButton);
    // The test button's caption depends on `testing_`, so it is registered as a callback and not
    // as a fixed text. A change of language during a test then keeps "Cancel".
    captions_.Add(
        [this](const QString&) { test_->setText(Text(testing_ ? txt::Cancel : txt::Test)); },
        txt::Test);
    captions_.Apply(ctx_.Language());

    connect(network_, &QRadioButton::toggled, this, &CommunicationsDialog::UpdateEnabled);
    connect(direct_, &QRadioButton::toggled, this, &CommunicationsDialog::UpdateEnabled);
    connect(test_, &QPushButton::clicked, this, &CommunicationsDialog::TstButtonClick);
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    connect(autoSearch_, &QPushButton::clicked, this, &CommunicationsDialog::AutoSearchClick);
    connect(&probe_, &ServerProbe::Finished, this, &CommunicationsDialog::OnProbeFinished);
    // An empty result leaves the current choice and address untouched. A chosen address switches
    // to the network option and fills the field.
    connect(&search_, &ServerSearch::Finished, this, [this](const QString& chosen) {
        if (chosen.isEmpty())
            return;
        network_->setChecked(true);
        SetAddress(chosen);
    });
    // Starts on "this computer". The explicit UpdateEnabled call makes sure the IP label and field
    // start disabled.
    direct_->setChecked(true);
    UpdateEnabled();
}

void CommunicationsDialog::OpenCommunications() {
    OpenAsTool();
}

QString CommunicationsDialog::AddressWithoutBlanks() const {
    QString text = address_->displayText();
    text.remove(QLatin1Char(' '));
    // An empty field reads as the bare dots, as the address was always kept.
    return text.isEmpty() ? QStringLiteral("...") : text;
}

void CommunicationsDialog::SetAddress(const QString& address) {
    // The mask places each group's digits; a dot moves on to the next group.
    address_->setText(address);
}

// The IP label and field are editable only while the network option is checked.
void CommunicationsDialog::UpdateEnabled() {
    const bool network = network_->isChecked();
    ipLabel_->setEnabled(network);
    address_->setEnabled(network);
}

// The encryption options are hidden on every show. A stored IP other than "localhost" means a
// network connection with that address. Otherwise the field still gets the remembered remote
// address, so switching to the network option shows it. If the search cannot be activated, the
// error is shown and only Auto search is disabled; the dialog still opens.
void CommunicationsDialog::showEvent(QShowEvent* event) {
    encrypto_->hide();
    encryptoff_->hide();
    const QString ip = ctx_.settings.IPAddress();
    if (ip != QLatin1String("localhost")) {
        network_->setChecked(true);
        SetAddress(ip);
    } else {
        direct_->setChecked(true);
        SetAddress(ctx_.settings.RemoteIPAddress());
    }
    UpdateEnabled();
    QString error;
    if (!search_.Activate(&error)) {
        ctx_.prompts.Error(Text(txt::Error), error);
        autoSearch_->setEnabled(false);
    } else {
        autoSearch_->setEnabled(true);
    }
    FeatureWindow::showEvent(event);
}

// One button both starts and cancels. In direct mode the probe goes to "localhost"; otherwise it
// goes to the field text, which is "..." when the field is empty. The port and timeout come from
// the core options.
void CommunicationsDialog::TstButtonClick() {
    if (testing_) { // "Cancel": the running test ends without a message
        testing_ = false;
        test_->setText(Text(txt::Test));
        probe_.Cancel();
        return;
    }
    testing_ = true;
    test_->setText(Text(txt::Cancel));
    const QString host =
        direct_->isChecked() ? QStringLiteral("localhost") : AddressWithoutBlanks();
    probe_.Start(host, ctx_.core.GetOptions().netPort, ctx_.core.GetOptions().connectTimeoutMs);
}

// A result that arrives after Cancel or after closing is dropped, because both clear `testing_`
// first. Only a finished probe that is still wanted shows a message: found, not found, or the
// probe's own error text.
void CommunicationsDialog::OnProbeFinished(ServerProbe::Result result, const QString& error) {
    if (!testing_)
        return;
    testing_ = false;
    test_->setText(Text(txt::Test));
    switch (result) {
    case ServerProbe::Result::Found:
        ctx_.prompts.Info(Text(txt::Connected), Text(txt::ServerFoundBox));
        break;
    case ServerProbe::Result::NotFound:
        ctx_.prompts.Error(Text(txt::NotConnected), Text(txt::ServerNotFoundBox));
        break;
    case ServerProbe::Result::Failed:
        ctx_.prompts.Error(Text(txt::NotConnected), error);
        break;
    }
}

// The search calls this callback for each address it finds. The callback returns true when the
// user answers Yes, which accepts that server. The two message lines are joined with a carriage
// return.
void CommunicationsDialog::AutoSearchClick() {
    search_.Start([this](const QString& address) {
        const QString text =
            Text(txt::ServerFoundAt) + address + QLatin1Char('\r') + Text(txt::UseThisServer);
        return ctx_.prompts.Ask(Prompts::Kind::Information, Text(txt::ServerFound), text,
                                Prompts::Yes | Prompts::No, Prompts::Yes) == Prompts::Yes;
    });
}

// Closing by OK or by the close box both end here. The search is deactivated and any running test
// is cancelled and reset before the connection is stored. The third argument is false only when
// the field was empty.
void CommunicationsDialog::closeEvent(QCloseEvent* event) {
    search_.Deactivate();
    testing_ = false;
    test_->setText(Text(txt::Test));
    probe_.Cancel();
    const QString address = AddressWithoutBlanks();
    // Only an address that was typed is remembered for later.
    const bool typed = address != QLatin1String("...");
    ctx_.settings.StoreConnection(direct_->isChecked(), address, typed);
    event->accept();
    CloseTool();
}

} // namespace lmt::client
