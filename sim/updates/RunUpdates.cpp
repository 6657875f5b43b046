// lmtsim updates: the maker's update web server on 127.0.0.1, for tests,
// demos and sites without internet.
#include "CommandLine.h"
#include "TerminationSignals.h"
#include <updates/UpdateSite.h>

#include <QAbstractHttpServer>
#include <QCoreApplication>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

#include <cstdio>

namespace {

// Flushing after each line makes every line visible at once to a process reading stdout through a
// pipe, where output would otherwise sit in a buffer.
void Print(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Every request goes to the site; each is logged as one line.
class UpdateHttpServer : public QAbstractHttpServer {
public:
    // Holds only a reference: the UpdateSite must outlive the server, as it does in RunUpdates,
    // where both are locals declared in that order.
    explicit UpdateHttpServer(lmt::sim::UpdateSite& site) : site_(site) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        const QUrl url = request.url();
        // Any method other than GET gets this 405 without the site being asked.
        lmt::sim::SiteReply reply{405, "text/plain", "Only GET\n"};
        if (request.method() == QHttpServerRequest::Method::Get)
            reply = site_.Answer(url.path(), QUrlQuery(url));
        // The log line is the fully encoded path, the query if any, the status and the body
        // length; for example, a client update check under --client logs "GET
        // /Updates/LMT9/Client/software.php?CheckForUpdates=TRUE 200 20", since "Updates
        // available!\r\n" is 20 bytes.
        QString line = QStringLiteral("GET ") + url.path(QUrl::FullyEncoded);
        if (url.hasQuery())
            line += u'?' + url.query(QUrl::FullyEncoded);
        Print(line + QStringLiteral(" %1 %2").arg(reply.status).arg(reply.body.size()));
        makeResponder(request, socket)
            .write(reply.body, reply.contentType, QHttpServerResponder::StatusCode(reply.status));
        return true;
    }
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    lmt::sim::UpdateSite& site_;
};

} // namespace

int RunUpdates(int argc, char** argv) {
    lmt::CommandLine line(
        QStringLiteral("lmtsim updates"),
        QStringLiteral("The maker's update web server on 127.0.0.1. Prints \"LISTENING <port>\" "
                       "first, then one line per request: the path and query, the status and "
                       "the length of the answer."));
    line.AddNumber(QStringLiteral("port"), QStringLiteral("N"),
                   QStringLiteral("TCP port to listen on (0: any free one)."), 0, 65535, 0);
    line.AddValue(QStringLiteral("dir"), QStringLiteral("DIR"),
                  QStringLiteral("Files to serve: DIR/LMT9/Client/install.zip, "
                                 "DIR/LMT9/Server/install.zip, DIR/LMT9/Firmware/LMT9.SSF; "
                                 "release notes DIR/notes/client-0..3.txt, server.txt, "
                                 "firmware.txt."));
    line.AddFlag(QStringLiteral("client"), QStringLiteral("Announce a client update."));
    line.AddFlag(QStringLiteral("server"), QStringLiteral("Announce a server update."));
    line.AddValue(QStringLiteral("server-version"), QStringLiteral("H.L.B"),
                  QStringLiteral("The server version a found server update brings (default "
                                 "1.0.3)."),
                  QStringLiteral("1.0.3"));
    line.AddValue(QStringLiteral("fwv"), QStringLiteral("H.L.B"),
                  QStringLiteral("The latest limiter firmware; older limiters get a firmware "
                                 "update."));
    line.AddFlag(QStringLiteral("config"),
                 QStringLiteral("Announce an update of the LMT6RX/LMT7RX configuration tool."));
    line.AddNumber(QStringLiteral("serial"), QStringLiteral("N"),
                   QStringLiteral("First serial number to hand out (default 100000)."), 0, 99999999,
                   100000);
    line.AddValue(QStringLiteral("serial-reply"), QStringLiteral("TEXT"),
                  QStringLiteral("Answer serial-number requests with TEXT instead."));
    line.AddValue(QStringLiteral("ip"), QStringLiteral("ADDRESS"),
                  QStringLiteral("The external address to report (default 203.0.113.7)."),
                  QStringLiteral("203.0.113.7"));
    if (const auto rc = line.Parse(argc, argv))
        return *rc;

    lmt::sim::UpdateSiteOptions options;
    options.dir = line.Value(QStringLiteral("dir"));
    options.clientUpdate = line.IsSet(QStringLiteral("client"));
    options.serverUpdate = line.IsSet(QStringLiteral("server"));
    options.latestFirmware = line.Value(QStringLiteral("fwv"));
    options.serverVersion = line.Value(QStringLiteral("server-version"));
    options.configUpdate = line.IsSet(QStringLiteral("config"));
    options.nextSerial = line.Number(QStringLiteral("serial"));
    // Only a set option fills serialReply, so otherwise it stays null and the site hands out
    // numbered serials; the two characters backslash and n become real newlines, so --serial-reply
    // 'A\nB' answers with two lines.
    if (line.IsSet(QStringLiteral("serial-reply")))
        options.serialReply = line.Value(QStringLiteral("serial-reply"))
                                  .replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    options.externalAddress = line.Value(QStringLiteral("ip"));

    // The application object is created only after parsing, so a parse that ends early never
    // starts Qt.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmtsim updates"));
    lmt::sim::UpdateSite site(options);
    UpdateHttpServer server(site);
    // listen returns the port actually bound, which differs from a requested 0 when any free port
    // is taken, and returns 0 on failure.
    const quint16 port =
        server.listen(QHostAddress::LocalHost, quint16(line.Number(QStringLiteral("port"))));
    if (port == 0) {
        std::fprintf(stderr, "lmtsim updates: cannot listen on port %lld\n",
                     line.Number(QStringLiteral("port")));
        return 1;
    }
    // LISTENING goes out only after listening succeeded, so a reader can take the port from this
    // first line and connect straight away.
    Print(QStringLiteral("LISTENING %1").arg(port));
    lmt::TerminationSignals stopSignals;
    // A termination signal quits the event loop; exec then returns, and the server and site are
    // destroyed in reverse order.
    QObject::connect(&stopSignals, &lmt::TerminationSignals::Requested, &app,
                     &QCoreApplication::quit);
    return app.exec();
}
