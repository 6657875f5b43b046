/*
 * Edits the installer identity kept in the settings. It opens either as a tool dialog from the
 * menu, or as a question before a change is recorded. Both entry points fill the fields from the
 * settings. OK, Cancel and the close box all end in Finish, and only OK stores the fields through
 * StoreInstaller. In question mode, done_ holds the caller's callback, which Finish calls once
 * with whether anything was stored. In tool mode there is no callback, and the main window is
 * given back instead.
 */
#include <features/InstallerIdentityDialog.h>

#include <features/InstallerIdentityTexts.h>

#include <core/ClientTexts.h>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lmt::client {

InstallerIdentityDialog::InstallerIdentityDialog(FeatureContext& context)
    : FeatureWindow(context, QStringLiteral("TInstallerForm")) {
    question_ = new QLabel(this);
    question_->setObjectName(QStringLiteral("WhoChanges"));
    question_->setWordWrap(true);
    question_->hide();

    auto* form = new QFormLayout;
    // Each text field is capped at its InstallerIdentity length and sized for at most 40 average
    // characters. Its label is set as the field's buddy.
    auto field = [&](const char* name, const LanguageEntry& caption, int length) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        // Wide enough for the longest text the field takes.
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * std::min(length, 40));
        auto* label = new QLabel(this);
        label->setBuddy(edit);
        Caption(label, caption);
        form->addRow(label, edit);
        return edit;
    };
    using I = InstallerIdentity;
    company_ = field("InstallerCompany", txt::installer::Company, I::CompanyLength);
    contact_ = field("InstallerContact", txt::installer::ContactPerson, I::ContactLength);
    address_ = field("InstallerAddress", txt::installer::Address, I::AddressLength);
    zip_ = field("InstallerZip", txt::installer::ZipCode, I::ZipLength);
    place_ = field("InstallerPlace", txt::installer::Place, I::PlaceLength);
    country_ = field("InstallerCountry", txt::installer::Country, I::CountryLength);
    telephone_ = field("InstallerTel", txt::installer::Telephone, I::TelephoneLength);
    number_ = new QSpinBox(this);
    number_->setObjectName(QStringLiteral("InstallerNumber"));
    // The spin box keeps the installer number between 0 and MaxNumber.
    number_->setRange(0, int(I::MaxNumber));
    auto* numberLabel = new QLabel(this);
    numberLabel->setBuddy(number_);
    Caption(numberLabel, txt::installer::InstallerNumber);
    form->addRow(numberLabel, number_);

    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question_);
    layout->addLayout(form);
    layout->addWidget(buttons);

    Caption(this, txt::installer::Caption);
    Caption(question_, txt::installer::WhoChanges);
    Caption(ok_, txt::installer::Ok);
    Caption(cancel_, txt::Cancel);

    // Both buttons call Finish directly rather than close, so storing is decided in one place.
    connect(ok_, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Finish(false); });
}

void InstallerIdentityDialog::Fill(const InstallerIdentity& who) {
    company_->setText(who.company);
    contact_->setText(who.contact);
    address_->setText(who.address);
    zip_->setText(who.zip);
    place_->setText(who.place);
    country_->setText(who.country);
    telephone_->setText(who.telephone);
    number_->setValue(int(who.number));
    // Focus returns to the first field each time the dialog is filled.
    company_->setFocus();
}

InstallerIdentity InstallerIdentityDialog::Entered() const {
    InstallerIdentity who;
    who.company = company_->text();
    who.contact = contact_->text();
    who.address = address_->text();
    who.zip = zip_->text();
    who.place = place_->text();
    who.country = country_->text();
    who.telephone = telephone_->text();
    who.number = quint32(number_->value());
    return who;
}

void InstallerIdentityDialog::InstallerIdentityClick() {
    // Opening from the menu again while the dialog shows does nothing.
    if (isVisible())
        return;
    asTool_ = true;
    // In tool mode no caller is waiting, so no callback is kept.
    done_ = nullptr;
    question_->hide();
    Fill(ctx_.settings.Installer());
    OpenAsTool();
}

void InstallerIdentityDialog::Ask(std::function<void(bool)> done) {
    // A second question is answered false at once, so that caller never waits on a dialog it did
    // not open.
    if (isVisible()) {
        // Already open from the menu or for another change: that one answers first.
        if (done)
            done(false);
        return;
    }
    asTool_ = false;
    done_ = std::move(done);
    question_->show();
    Fill(ctx_.settings.Installer());
    // The window is resized because the question label shows only in this mode and adds height.
    adjustSize();
    // Shown without OpenAsTool, so the main window's state is left as it is; RecordChange has
    // already locked the caller or the main window.
    show();
    raise();
    activateWindow();
}

void InstallerIdentityDialog::Finish(bool store) {
    // A Finish reached while another is storing or hiding returns at once, so each answer stores
    // and puts the window away only once.
    if (finishing_)
        return;
    finishing_ = true;
    if (store)
        ctx_.settings.StoreInstaller(Entered());
    // Only a tool-mode open disabled the main window, so only that mode gives it back.
    if (asTool_)
        CloseTool();
    else
        hide();
    finishing_ = false;
    // The flag is cleared and done_ emptied before the callback runs. A callback that asks again
    // through Ask therefore starts a fresh answer.
    if (auto done = std::exchange(done_, nullptr))
        done(store);
}

void InstallerIdentityDialog::closeEvent(QCloseEvent* event) {
    // Closing the window is Cancel.
    event->accept();
    Finish(false);
}

} // namespace lmt::client
