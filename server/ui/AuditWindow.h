#pragma once

#include <core/audit/AuditRecord.h>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace lmt {
class Prompts;
}

namespace lmt::server {

class AuditTrail;

// The "Audit" window: the records of the audit log, newest first, filtered
// by event and by client address, with the chain's state (intact, or where
// it breaks) and an export of the rows shown as CSV. It reads the log's files
// when shown and then follows the trail's new records.
class AuditWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxRecords = 20000; // the newest; a full log holds more
    // Asks where the export goes (proposed name, filter); empty: cancelled.
    using SaveChooser = std::function<QString(const QString& proposed, const QString& filter)>;

    AuditWindow(AuditTrail& trail, Prompts& prompts, SaveChooser chooseSave,
                QWidget* parent = nullptr);

    // Reads the log's files again.
    void Reload();
    // The records the filters let through, newest first.
    QList<AuditRecord> Shown() const;
    // The text of the chain's state.
    QString ChainText() const;
    // Writes the rows shown to a file; false with the reason in *error.
    bool ExportCsv(const QString& path, QString* error = nullptr) const;

    // The CSV of records: a heading, then seq, time, event, peer, rights,
    // slot, what (the change in words) and the details as recorded.
    static QByteArray Csv(const QList<AuditRecord>& records);
    // The "what" column: a write or command in words, else the details.
    static QString What(const AuditRecord& record);
    // The address part of a peer ("192.168.1.20" of "192.168.1.20:50123").
    static QString PeerAddress(const QString& peer);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Add(const AuditRecord& record);
    void Refill();
    void AddFilterEntry(QComboBox* box, const QString& text);
    void Export();

    AuditTrail& trail_;
    Prompts& prompts_;
    SaveChooser chooseSave_;
    QList<AuditRecord> records_; // oldest first
    QString chainText_;
    QComboBox* events_;
    QComboBox* peers_;
    QLabel* chain_;
    QTableWidget* table_;
    QPushButton* export_;
};

} // namespace lmt::server
