/*
 * Times saving and loading one 1,000-message room through the message cache, on real files in a
 * temporary directory. The cache works through a queue, so the write benchmark waits for it in
 * every iteration; otherwise it would time little more than the hand-over.
 */
#include "SyncFixture.h"

#include "Room/MatrixState.h"
#include "Store/MessageCache.h"
#include "JSON/JSONDecoding.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

//! One generated room whose edits and redactions leave exactly 1,000 displayed messages.
ChatRoom roomOfAThousand() {
    MatrixState matrix;
    matrix.apply(decodeJSON<SyncResponse>(makeInitialSync(1, 1086)));
    // The iterator is not checked, so the generated sync must contain the room with index 0.
    return matrix.rooms.find(syncFixtureRoomID(0)).value();
}

//! Waits until the queue has run everything before it: a read of an account without files.
void flush(MessageCache& cache) {
    QCoro::waitFor(cache.read(QUuid::createUuid(), {}));
}

void BM_CacheWrite1000(benchmark::State& state) {
    QTemporaryDir directory;
    // Declared after the directory, so the cache is destroyed before its files are removed.
    MessageCache cache(directory.path());
    const ChatRoom room = roomOfAThousand();
    const QUuid account = QUuid::createUuid();
    for (auto _ : state) {
        cache.save(room, account, false);
        flush(cache);
    }
    state.counters["messages"] = double(room.messages().size());
}
BENCHMARK(BM_CacheWrite1000)->Unit(benchmark::kMillisecond);

void BM_CacheRead1000(benchmark::State& state) {
    QTemporaryDir directory;
    MessageCache cache(directory.path());
    const ChatRoom room = roomOfAThousand();
    const QUuid account = QUuid::createUuid();
    // Needs no flush: the reads queue up behind this save.
    cache.save(room, account, false);
    const QSet<QString> joined{room.id};
    for (auto _ : state) {
        const auto histories = QCoro::waitFor(cache.read(account, joined));
        benchmark::DoNotOptimize(histories.size());
    }
    state.counters["messages"] = double(room.messages().size());
}
BENCHMARK(BM_CacheRead1000)->Unit(benchmark::kMillisecond);

} // namespace
