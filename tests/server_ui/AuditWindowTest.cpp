// The "Audit" window: the records newest first, the filters, the export, and
// the main window's audit line.
#include "DesktopHarness.h"
#include <core/audit/AuditTrail.h>
#include <ui/AuditWindow.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace lmt::server;

TEST(AuditWindow, ShowsTheRecordsNewestFirstFiltersThemAndExportsThem) {
    DesktopHarness h;
    QString exportTo;
    h.desktop.chooseSaveFile = [&](const QString&, const QString&) { return exportTo; };
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.Find<QLabel>(h.Main(), "AuditStatus")->text(), "Recording");
    ASSERT_TRUE(h.server->SavePasswords({QStringLiteral("reader")}, {}));
    h.server->ApplySyslog(true, QStringLiteral("127.0.0.1"));

    h.Menu().showAudit->trigger();
    AuditWindow& window = h.windows->Audit();
    ASSERT_TRUE(window.isVisible());
    auto* table = h.Find<QTableWidget>(window, "AuditTable");
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 2)->text(), "syslog_changed");
    EXPECT_EQ(table->item(2, 2)->text(), "server_start");
    EXPECT_TRUE(window.ChainText().startsWith("3 records, chain intact"))
        << qPrintable(window.ChainText());

    // New records appear at the top while the window is open.
    h.server->SetServiceMode(true);
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(0, 2)->text(), "service_mode");
    EXPECT_EQ(table->item(0, 3)->text(), "local");

    h.Find<QComboBox>(window, "EventFilter")->setCurrentText("passwords_saved");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_TRUE(table->item(0, 6)->text().contains("\"read_only\":1"));

    exportTo = h.dir.filePath("audit.csv");
    h.Find<QPushButton>(window, "ExportCsv")->click();
    const QList<QByteArray> csv = h.dir.Read("audit.csv").split('\n');
    ASSERT_EQ(csv.size(), 3); // heading, the row shown, after the last line end
    EXPECT_EQ(csv[0], "seq,time,event,peer,rights,slot,what,details\r");
    EXPECT_TRUE(csv[1].startsWith("2,")) << csv[1].constData();
    EXPECT_TRUE(csv[1].contains(",passwords_saved,local,,,")) << csv[1].constData();
}

// A write in words, as the window and the telemetry event show it.
TEST(AuditWindow, AWriteReadsAsTheChangeItMade) {
    AuditRecord r;
    r.event = "write";
    r.details = {{"command", "87"},   {"count", 1},   {"bank", "01"},
                 {"address", "0000"}, {"data", "63"}, {"before", "60"}};
    EXPECT_EQ(AuditWindow::What(r), "threshold 96 \u2192 99 dBA");
    r.details.insert("before", "63");
    EXPECT_EQ(AuditWindow::What(r), "threshold 99 dBA (unchanged)");
    r.event = "command";
    r.details = {{"command", "96"}, {"data", "01"}};
    EXPECT_EQ(AuditWindow::What(r), "display LED test on");
}
