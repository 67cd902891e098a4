#include "ParseFloor.h"
#include "ProcessFigures.h"
#include "SyncFixture.h"

#include "Room/MatrixState.h"
#include "JSON/JSONDecoding.h"

#include <benchmark/benchmark.h>

namespace {

MatrixState stateFrom(const QByteArray& bytes) {
    MatrixState state;
    state.apply(decodeJSON<SyncResponse>(bytes));
    return state;
}

void BM_ApplyInitialSync(benchmark::State& state) {
    const QByteArray bytes = makeInitialSync(100, 50);
    for (auto _ : state) {
        MatrixState matrix = stateFrom(bytes);
        benchmark::DoNotOptimize(matrix.rooms.size());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}
BENCHMARK(BM_ApplyInitialSync)->Unit(benchmark::kMillisecond);

void BM_ApplyIncrementalSync(benchmark::State& state) {
    MatrixState matrix = stateFrom(makeInitialSync(1, int(state.range(0))));
    const QString room = syncFixtureRoomID(0);
    // Replies are made ahead so that only decoding and applying are measured.
    QList<QByteArray> replies;
    for (int i = 0; i < 100; ++i)
        replies.append(makeMessageSync(room, i));
    int next = 0;
    for (auto _ : state) {
        matrix.apply(decodeJSON<SyncResponse>(replies[next++ % replies.size()]));
        benchmark::DoNotOptimize(matrix.rooms.find(room)->messageRevision());
    }
}
BENCHMARK(BM_ApplyIncrementalSync)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

//! A room of 1,000 events: 50 edits and 20 redactions among them.
ChatRoom roomForMessages() {
    MatrixState matrix = stateFrom(makeInitialSync(1, 1000));
    return matrix.rooms.find(syncFixtureRoomID(0)).value();
}

void BM_RoomMessages(benchmark::State& state) {
    ChatRoom room = roomForMessages();
    const bool cached = state.range(0) == 1;
    if (!cached)
        room.setEvents(room.events()); // no cache: every call derives the list
    for (auto _ : state)
        benchmark::DoNotOptimize(room.messages().size());
    state.SetLabel(cached ? "cached" : "first call");
}
BENCHMARK(BM_RoomMessages)->ArgName("cached")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Rooms arrive one reply each, as history of that size would; peak and resident figures are of
// the whole process, so this runs alone (--benchmark_filter=BM_StateMemory) for a clean reading.
void BM_StateMemory(benchmark::State& state) {
    for (auto _ : state) {
        returnFreedPages();
        const double before = residentMiB();
        MatrixState matrix;
        for (int room = 0; room < 100; ++room)
            matrix.apply(decodeJSON<SyncResponse>(makeRoomSync(room, 1000)));
        benchmark::DoNotOptimize(matrix.rooms.size());
        state.counters["peak_MiB"] = peakResidentMiB();
        returnFreedPages();
        state.counters["state_MiB"] = residentMiB() - before;
    }
}
BENCHMARK(BM_StateMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
