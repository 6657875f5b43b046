// Throughput of the receive side of the link: a stream of frames of every
// length, many of them with escaped bytes, fed in serial-sized chunks.
#include "Frame.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray MakeStream(int frames) {
    QByteArray stream;
    for (int i = 0; i < frames; ++i) {
        lmt::LimiterMessage m;
        m.Length = uint8_t(1 + i % 16);
        for (int j = 1; j <= m.Length; ++j)
            m.Data[size_t(j)] = uint8_t((i * 31 + j * 17) % 256); // hits F8..FF often
        lmt::CalculateCRC(m);
        stream += lmt::EncodeFrame(m);
        stream += char(lmt::ACK);
    }
    return stream;
}

void FrameReaderThroughput(benchmark::State& state) {
    const QByteArray stream = MakeStream(4096);
    const int chunk = int(state.range(0));
    lmt::FrameReader reader;
    std::vector<lmt::FrameEvent> events;
    events.reserve(9000);
    for (auto _ : state) {
        for (int pos = 0; pos < stream.size(); pos += chunk) {
            const int n = std::min<int>(chunk, int(stream.size()) - pos);
            reader.Feed(reinterpret_cast<const uint8_t*>(stream.constData()) + pos, n, events);
        }
        benchmark::DoNotOptimize(events.data());
        events.clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * 4096, benchmark::Counter::kIsRate);
}
BENCHMARK(FrameReaderThroughput)->Arg(1)->Arg(32)->Arg(4096);

} // namespace

BENCHMARK_MAIN();
