#include "ParseFloor.h"

#include "JSON/JSONValue.h"

#include <benchmark/benchmark.h>

namespace {

// About 4 MiB: 100 joined rooms of 50 timeline events with state and receipts; "x_parse" is its
// ratio to BM_SimdjsonParseOnly/rooms:100/events:50.
void BM_JSONValueDecode(benchmark::State& state) {
    const QByteArray& bytes = generatedSync(100, 50);
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONValue::decode(bytes));
    reportParseRatio(state, bytes);
}
BENCHMARK(BM_JSONValueDecode)->Unit(benchmark::kMillisecond);

} // namespace
