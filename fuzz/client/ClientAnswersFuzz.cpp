// The client past its receive slots, on arbitrary limiter messages: each
// message goes as a frame line through the whole client core (dispatcher,
// device state, the readers of the settings file, the upload history, the
// log and the service notes, all running), and its memory answer through the
// decoders on their own. Messages are built from the input, most of them
// shaped like the limiter's memory answers so that the routes are reached.
#include <core/ClientCore.h>
#include <core/Dispatcher.h>
#include <core/EventLog.h>
#include <core/LogLoader.h>
#include <core/NoteReader.h>
#include <core/OwnerInformation.h>
#include <core/SampleDay.h>
#include <core/SettingsFile.h>
#include <core/SettingsToFile.h>
#include <core/UploadHistory.h>

#include <Clock.h>
#include <Frame.h>
#include <Language.h>
#include <Prompts.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdlib>

namespace {
using namespace lmt;
using namespace lmt::client;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz_client_answers";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // The core says what it drops; thousands of times a second that is noise.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("lmt.*=false"));
        return true;
    }();
    Check(quiet);
    return app;
}

class QuietPrompts : public Prompts {
public:
    Button Ask(Kind, const QString&, const QString&, Buttons, Button defaultButton) override {
        return defaultButton;
    }
};

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return pos_ < size_; }
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

LimiterMessage NextMessage(Input& in) {
    const uint8_t shape = in.Byte();
    LimiterMessage m;
    if (shape & 0x80) {
        // A memory answer: 89 (or 9C), count, bank, address, the bytes. Now
        // and then the count does not match the length.
        const int count = (shape & 0x0F) % 12;
        m.Length = uint8_t(5 + count);
        m.Data[1] = (shape & 0x40) ? 0x9C : 0x89;
        m.Data[2] = (shape & 0x20) ? in.Byte() : uint8_t(count);
        m.Data[3] = in.Byte() % 6;
        for (int i = 4; i <= m.Length; ++i)
            m.Data[size_t(i)] = in.Byte();
    } else {
        m.Length = uint8_t(1 + shape % MaxPayload);
        for (int i = 1; i <= m.Length; ++i)
            m.Data[size_t(i)] = in.Byte();
    }
    CalculateCRC(m);
    return m;
}

void Decoders(const LimiterMessage& m, SettingsFile& file, SampleStore& samples) {
    const Arrival arrival = DecodeArrival(m);
    const auto answer = MemoryAnswerFromMessage(m);
    if (arrival.answer) {
        Check(answer.has_value());
        Check(arrival.answer->data.size() == arrival.answer->count);
        Check(5 + arrival.answer->count <= m.Length);
    }
    if (!answer)
        return;
    Check(answer->data.size() == answer->count && 5 + answer->count <= m.Length);
    if (arrival.kind == Arrival::Kind::MemoryAnswer)
        Check(RouteMemoryAnswer(answer->bank, answer->address, answer->count) ==
              arrival.memoryRoute);
    const QByteArray& bytes = answer->data;
    if (const auto toc = DecodeTocRecord(bytes)) {
        Check(toc->date.isValid());
        Check(toc->eventCount >= 0 && toc->eventCount <= MaxEventsPerDay);
        Check(toc->sampleCount >= 0 && toc->sampleCount <= MaxSamplesPerDay);
        for (const mem::Span& s : EventReads(*toc))
            Check(mem::EventTable.IndexOf(s.address) >= 0);
    }
    DecodeEventRecord(bytes);
    for (const QString& field : DecodeOwnerInformation(bytes))
        Check(field.size() <= OwnerFieldLength);
    DecodeHistoryEntry(bytes);
    Check(notes::SubjectFrom(bytes).size() <= notes::MaxSubject);
    Check(notes::MemoFrom(bytes).size() <= bytes.size());

    const MemoryBlock block{uint8_t(answer->Area()), answer->LinearAddress(), bytes};
    Check(samples.Take(block) <= answer->count);
    Check(samples.Stored() <= samples.Count());
    TakeSettingsFileAnswer(file, block.area, block.address, bytes);
    const QByteArray written = file.ToBytes();
    Check(written.size() == SettingsFileSize);
    const auto again = ParseSettingsFile(written);
    Check(again.has_value() && *again == file);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    App();
    ProgramLanguage language;
    QuietPrompts prompts;
    ClientCore::Options options;
    options.statusPollMs = 0;
    ClientCore core(language, prompts, options);
    auto feed = [&core](const LimiterMessage& m) {
        core.Session().Feed(FrameToLine(m).toLatin1() + "\r\n");
    };
    // A limiter answers, and the readers that take its answers are running.
    feed(LimiterMessage::Make({0x8A}));
    Check(core.LimiterPresent());
    SettingsToFile toFile(core);
    toFile.Start();
    UploadHistory history(core, SystemClock::Instance());
    history.StoreInstallerInfo(HistoryMark::SystemSettings, {}, {});
    LogLoader log(core, ReadingData::Other);
    log.LoadToc();
    NoteReader notes(core);
    notes.ListNotes();

    SettingsFile file;
    SampleStore samples;
    samples.Reset(0, MaxSamplesPerDay);
    Input in(data, size);
    while (in.More()) {
        const LimiterMessage m = NextMessage(in);
        Decoders(m, file, samples);
        feed(m);
    }
    // Whatever the core posted for later (there is no event loop here) goes now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
