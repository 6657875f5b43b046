// lmtclient's reader of the server's lines on arbitrary bytes, fed in chunks
// as a socket would deliver them: greeting and handshake lines, status
// blocks, frame lines into the receive slots. Every frame handed over is a
// whole, checked message.
#include <core/ClientSession.h>
#include <core/ReceiveSlots.h>

#include <Frame.h>

#include <QCoreApplication>

#include <cstdlib>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz_client_reader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    lmt::client::ReceiveSlots receive;
    lmt::client::ClientSession session(receive);
    session.SetHandOver([&receive] {
        for (int n = 1; n <= 10; ++n) {
            lmt::client::RXMessageSlot& slot = receive.Slot(n);
            if (!slot.Full)
                continue;
            Check(slot.Message.Length >= 1 && slot.Message.Length <= 16 &&
                  lmt::CheckCRC(slot.Message));
            slot.Full = false;
        }
    });
    size_t pos = 0;
    while (pos < size) {
        const size_t chunk = std::min<size_t>(size - pos, 1 + data[pos] % 97);
        session.Feed(QByteArray(reinterpret_cast<const char*>(data + pos), qsizetype(chunk)));
        pos += chunk;
    }
    return 0;
}
