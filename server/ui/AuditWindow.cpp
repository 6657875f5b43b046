/*
 * Shows the audit log as a filtered table. Each time the window is shown, Reload clears the list
 * and reads every log file through VerifyAuditFiles, which checks the chain and also hands each
 * record to Add. Add keeps records_ oldest first, capped at MaxRecords, and adds new entries to
 * the two filter combos. Refill builds the rows from Shown, which walks records_ backwards so the
 * newest come first. While the window is visible, new trail records are added live. Export writes
 * exactly the rows Shown returns.
 */
#include "AuditWindow.h"

#include "Prompts.h"
#include <core/audit/AuditLog.h>
#include <core/audit/AuditTrail.h>
#include <core/audit/AuditVerifier.h>
#include <ui/AppIcons.h>

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lmt::server {

namespace {
const QString kAllEvents = QStringLiteral("All events");
const QString kAllPeers = QStringLiteral("All clients");
const QStringList kColumns = {"Seq", "Time", "Event", "Peer", "Rights", "Slot", "What"};

// Records hold UTC ISO times with milliseconds; the table shows them in local time, and a string
// that does not parse is shown as recorded.
QString LocalTime(const QString& utc) {
    const QDateTime t = QDateTime::fromString(utc, Qt::ISODateWithMs);
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : utc;
}

// CSV quoting: a field holding a comma, quote, CR or LF is wrapped in quotes with each inner quote
// doubled (a"b,c becomes "a""b,c"); any other field is written as is.
QByteArray CsvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}
} // namespace

AuditWindow::AuditWindow(AuditTrail& trail, Prompts& prompts, SaveChooser chooseSave,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), trail_(trail), prompts_(prompts),
      chooseSave_(std::move(chooseSave)) {
    setObjectName(QStringLiteral("AuditWindow"));
    setWindowTitle(QStringLiteral("Audit"));
    setWindowIcon(ApplicationIcon());

    events_ = new QComboBox(this);
    events_->setObjectName(QStringLiteral("EventFilter"));
    events_->addItem(kAllEvents);
    peers_ = new QComboBox(this);
    peers_->setObjectName(QStringLiteral("PeerFilter"));
    peers_->addItem(kAllPeers);
    export_ = new QPushButton(QStringLiteral("Export CSV..."), this);
    export_->setObjectName(QStringLiteral("ExportCsv"));
    chain_ = new QLabel(this);
    chain_->setObjectName(QStringLiteral("ChainStatus"));
    chain_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    table_ = new QTableWidget(0, int(kColumns.size()), this);
    table_->setObjectName(QStringLiteral("AuditTable"));
    table_->setHorizontalHeaderLabels(kColumns);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Event:"), this));
    filters->addWidget(events_);
    filters->addWidget(new QLabel(QStringLiteral("Client:"), this));
    filters->addWidget(peers_);
    filters->addStretch(1);
    filters->addWidget(export_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(chain_);
    layout->addWidget(table_, 1);
    resize(900, 480);

    connect(events_, &QComboBox::currentTextChanged, this, &AuditWindow::Refill);
    connect(peers_, &QComboBox::currentTextChanged, this, &AuditWindow::Refill);
    connect(export_, &QPushButton::clicked, this, &AuditWindow::Export);
    // While hidden, new records are dropped: the next show reads the files again anyway, so they
    // are not lost.
    connect(&trail_, &AuditTrail::Recorded, this, [this](const AuditRecord& record) {
        if (!isVisible())
            return; // read from the files when shown
        Add(record);
        Refill();
    });
}

// Cuts at the last colon. A peer with no colon, or one starting with a colon, is returned
// unchanged, so an empty peer stays empty.
QString AuditWindow::PeerAddress(const QString& peer) {
    const qsizetype colon = peer.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? peer.left(colon) : peer;
}

// Writes and commands are put into words by AuditTrail::Describe with a default MemoryShadow. Any
// other event shows its details as compact JSON, or nothing when there are no details.
QString AuditWindow::What(const AuditRecord& record) {
    if (record.event == QLatin1String("write") || record.event == QLatin1String("command"))
        return AuditTrail::Describe(record, MemoryShadow{});
    if (record.details.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument(record.details).toJson(QJsonDocument::Compact));
}

void AuditWindow::showEvent(QShowEvent* event) {
    Reload();
    QWidget::showEvent(event);
}

void AuditWindow::AddFilterEntry(QComboBox* box, const QString& text) {
    if (!text.isEmpty() && box->findText(text) < 0)
        box->addItem(text);
}

// Past MaxRecords the oldest record is dropped: the 20001st record pushes out the first. Filter
// entries are never removed, so a combo can still name a client whose records are gone.
void AuditWindow::Add(const AuditRecord& record) {
    records_ << record;
    if (records_.size() > MaxRecords)
        records_.removeFirst();
    AddFilterEntry(events_, record.event);
    AddFilterEntry(peers_, PeerAddress(record.peer));
}

// records_ is cleared first, because VerifyAuditFiles adds every record again through Add. The
// chain line is the first line of the verification text, and any current trail problem is appended
// to it.
void AuditWindow::Reload() {
    records_.clear();
    const QStringList files = AuditLog::Files(trail_.Path());
    if (files.isEmpty()) {
        chainText_ = trail_.IsOpen() ? QStringLiteral("No records yet in ") + trail_.Path()
                                     : QStringLiteral("The audit log is not open");
    } else {
        const AuditVerification result =
            VerifyAuditFiles(files, [this](const AuditRecord& r) { Add(r); });
        chainText_ = VerificationText(result).value(0);
    }
    if (!trail_.Problem().isEmpty())
        chainText_ += QStringLiteral("; ") + trail_.StatusText();
    chain_->setText(chainText_);
    Refill();
}

QString AuditWindow::ChainText() const {
    return chainText_;
}

// The filters compare whole texts. The "All events" and "All clients" entries stand for no filter,
// so their items must not change.
QList<AuditRecord> AuditWindow::Shown() const {
    const QString event = events_->currentText();
    const QString peer = peers_->currentText();
    QList<AuditRecord> shown;
    for (auto it = records_.crbegin(); it != records_.crend(); ++it) {
        if (event != kAllEvents && it->event != event)
            continue;
        if (peer != kAllPeers && PeerAddress(it->peer) != peer)
            continue;
        shown << *it;
    }
    return shown;
}

void AuditWindow::Refill() {
    const QList<AuditRecord> shown = Shown();
    // The row count is set to the filtered count first, so rows left over from a longer earlier
    // list are removed; each cell then gets a new item.
    table_->setRowCount(int(shown.size()));
    for (int row = 0; row < shown.size(); ++row) {
        const AuditRecord& r = shown[row];
        const QStringList cells = {
            QString::number(r.seq), LocalTime(r.time), r.event, r.peer, r.rights, r.slot, What(r)};
        for (int col = 0; col < cells.size(); ++col)
            table_->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    table_->resizeColumnsToContents();
}

// Lines end in CRLF. The time stays in recorded UTC, unlike the table's local time, and the raw
// details are written even when "what" already describes them.
QByteArray AuditWindow::Csv(const QList<AuditRecord>& records) {
    QByteArray out = "seq,time,event,peer,rights,slot,what,details\r\n";
    for (const AuditRecord& r : records) {
        const QStringList fields = {
            QString::number(r.seq),
            r.time,
            r.event,
            r.peer,
            r.rights,
            r.slot,
            What(r),
            QString::fromUtf8(QJsonDocument(r.details).toJson(QJsonDocument::Compact))};
        QByteArrayList line;
        for (const QString& f : fields)
            line << CsvField(f);
        out += line.join(',') + "\r\n";
    }
    return out;
}

bool AuditWindow::ExportCsv(const QString& path, QString* error) const {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed open or write leaves any old file
    // as it was; the reason comes from the file's errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(Csv(Shown())) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void AuditWindow::Export() {
    // With no chooser, or an empty answer, the export is cancelled silently; only a failed write
    // shows an error box.
    const QString path = chooseSave_ ? chooseSave_(QStringLiteral("LMT9Audit.csv"),
                                                   QStringLiteral("CSV files (*.csv)"))
                                     : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!ExportCsv(path, &error))
        prompts_.Error(QStringLiteral("Error"),
                       QStringLiteral("The audit could not be exported to ") + path +
                           QStringLiteral(": ") + error);
}

} // namespace lmt::server
