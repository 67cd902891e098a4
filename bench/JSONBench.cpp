#include "ParseFloor.h"

#include "JSON/JSONValue.h"

#include <benchmark/benchmark.h>

#include <utility>

namespace {

// 100 joined rooms of 50 timeline events with state and receipts; "x_parse" is the ratio to
// simdjson's parse-only of the same bytes.
void BM_JSONValueDecode(benchmark::State& state) {
    const QByteArray& bytes = generatedSync(100, 50);
    ParseFloor floor(bytes);
    for (auto _ : state) {
        floor.measure(state);
        benchmark::DoNotOptimize(JSONValue::decode(bytes));
    }
    floor.report(state);
}
BENCHMARK(BM_JSONValueDecode)->Unit(benchmark::kMillisecond);

// Out of line, so that an instruction count can single out the free.
[[gnu::noinline]] void freeValue(JSONValue&& value) {
    const JSONValue freed(std::move(value));
}

//! The free of the reply that BM_JSONValueDecode decodes, decoded outside the clock.
void BM_JSONValueFree(benchmark::State& state) {
    const QByteArray& bytes = generatedSync(100, 50);
    for (auto _ : state) {
        state.PauseTiming();
        JSONValue value = JSONValue::decode(bytes);
        state.ResumeTiming();
        freeValue(std::move(value));
    }
}
BENCHMARK(BM_JSONValueFree)->Unit(benchmark::kMillisecond);

} // namespace
