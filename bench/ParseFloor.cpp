#include "ParseFloor.h"

#include "SyncFixture.h"

#include <chrono>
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
        const auto start = std::chrono::steady_clock::now();
        simdjson::dom::element root;
        benchmark::DoNotOptimize(m_parser.parse(padded).get(root));
        m_seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.ResumeTiming();
}

void ParseFloor::report(benchmark::State& state) const {
    state.SetBytesProcessed(int64_t(state.iterations()) * m_bytes.size());
    // A rate of the floors' total over the elapsed time, inverted: elapsed per floor.
    state.counters["x_parse"] =
        benchmark::Counter(m_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
