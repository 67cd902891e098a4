#include "SyncFixture.h"
#include "JSON/JSONValue.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

namespace {

// About 4 MiB: 100 joined rooms of 50 timeline events with state and receipts.
const QByteArray& syncBytes() {
    static const QByteArray bytes = makeInitialSync(100, 50);
    return bytes;
}

void BM_JSONValueDecode(benchmark::State& state) {
    const QByteArray& bytes = syncBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONValue::decode(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_JSONValueDecode)->Unit(benchmark::kMillisecond);

// The floor: the same bytes parsed by simdjson alone, padded once outside the loop as the
// decoder pads them inside it.
void BM_SimdjsonParseOnly(benchmark::State& state) {
    const QByteArray& bytes = syncBytes();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(padded).get(root));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_SimdjsonParseOnly)->Unit(benchmark::kMillisecond);

} // namespace
