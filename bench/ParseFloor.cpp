#include "ParseFloor.h"

#include "ProcessFigures.h"
#include "SyncFixture.h"

#include <map>
#include <utility>

const QByteArray& generatedSync(int rooms, int events) {
    static std::map<std::pair<int, int>, QByteArray> replies;
    QByteArray& bytes = replies[{rooms, events}];
    if (bytes.isEmpty())
        bytes = makeInitialSync(rooms, events);
    return bytes;
}

void ParseFloor::measure(benchmark::State& state) {
    state.PauseTiming();
    {
        simdjson::padded_string padded(m_bytes.constData(), size_t(m_bytes.size()));
        // The clock of the benchmark's CPU time: this thread's.
        const double start = threadMilliseconds();
        simdjson::dom::element root;
        benchmark::DoNotOptimize(m_parser.parse(padded).get(root));
        m_seconds += (threadMilliseconds() - start) / 1e3;
    }
    state.ResumeTiming();
}

void ParseFloor::report(benchmark::State& state) const {
    state.SetBytesProcessed(int64_t(state.iterations()) * m_bytes.size());
    // A rate divides by the iterations' CPU time; inverted, it is their CPU time per floor.
    state.counters["x_parse"] =
        benchmark::Counter(m_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
