#pragma once

// A client core connected to the scripted fake server, for the core's tests.

#include "FakeServer.h"

#include <core/ClientCore.h>

#include <Cipher.h>
#include <Language.h>
#include <Wait.h>

#include <support/QtPrinters.h>
#include <support/ScriptedPrompts.h>

#include <memory>

#include <QTcpServer>

namespace lmt::test {

// A TCP port on 127.0.0.1 where nobody listens (a moment ago).
inline quint16 ClosedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A read answer (89) as the server relays it.
inline LimiterMessage ReadAnswer(uint8_t bank, uint16_t address, std::vector<uint8_t> bytes) {
    LimiterMessage m;
    m.Length = uint8_t(5 + bytes.size());
    m.Data[1] = 0x89;
    m.Data[2] = uint8_t(bytes.size());
    m.Data[3] = bank;
    m.Data[4] = uint8_t(address >> 8);
    m.Data[5] = uint8_t(address);
    for (size_t i = 0; i < bytes.size(); ++i)
        m.Data[6 + i] = bytes[i];
    CalculateCRC(m);
    return m;
}

struct ClientRig {
    FakeServer server;
    ProgramLanguage language;
    ScriptedPrompts prompts;
    std::unique_ptr<client::ClientCore> core;

    explicit ClientRig(client::ClientCore::Options options = {}) {
        options.netPort = server.Port();
        core = std::make_unique<client::ClientCore>(language, prompts, options);
    }

    bool Login() {
        core->Connect(QStringLiteral("127.0.0.1"));
        return WaitForSignal(core.get(), &client::ClientCore::LoginAccepted, 3000,
                             [this] { return core->LoggedIn(); });
    }

    // The server relays an alive message: a limiter answers from now on.
    bool LimiterAppears() {
        server.SendFrame(LimiterMessage::Make({0x8A}));
        return WaitForSignal(core.get(), &client::ClientCore::MessageArrived, 3000,
                             [this] { return core->LimiterPresent(); });
    }

    // Sends a line, then a challenge the client answers; returns once that
    // answer is back, so everything the first line caused has happened. The
    // received lines are cleared first and end with the sentinel's answer.
    bool SendAndSettle(const QByteArray& line) {
        server.ClearReceived();
        if (!line.isNull())
            server.Send(line);
        return Settle(false);
    }
    bool Settle(bool clear = true) {
        if (clear)
            server.ClearReceived();
        static int counter = 0;
        QString challenge = QStringLiteral("Sentinel");
        for (int n = ++counter; challenge.size() < 32; n /= 26)
            challenge += QChar('a' + n % 26);
        server.Send("Login parameters: " + challenge.toLatin1());
        return server.WaitForLine(Calculatepass(challenge));
    }
};

} // namespace lmt::test
