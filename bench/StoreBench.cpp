#include "SyncFixture.h"

#include "NoVault.h"
#include "ProcessFigures.h"
#include "Store/AppStore.h"
#include "Store/CachedHistory.h"
#include "JSON/JSONDecoding.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

//! The ids of the room's `count` newest stored events.
QSet<QString> newestEvents(const ChatRoom& room, qsizetype count) {
    QList<const MatrixEvent*> events;
    for (const MatrixEvent& event : room.events())
        events.append(&event);
    std::sort(events.begin(), events.end(), [](const MatrixEvent* a, const MatrixEvent* b) {
        return a->timestamp() > b->timestamp();
    });
    QSet<QString> newest;
    for (const MatrixEvent* event : events.first(std::min(count, events.size())))
        newest.insert(event->id());
    return newest;
}

} // namespace

//! A cold start: the store is created and the cached histories of 100 rooms of 1,000 messages
//! each are read from disk and merged into the freshly synced rooms.
void BM_ColdStart100Rooms(benchmark::State& state) {
    QTemporaryDir directory;
    MatrixState synced;
    synced.apply(decodeJSON<SyncResponse>(makeInitialSync(100, 1086)));
    const AccountSession session(ServerAddress("http://127.0.0.1:9"),
                                 ServerAddress("http://127.0.0.1:9"), "token", "@me:x");
    QSet<QString> joined;
    {
        MessageCache writer(directory.path());
        for (const ChatRoom& room : std::as_const(synced.rooms)) {
            writer.save(room, session.id(), false);
            joined.insert(room.id);
        }
    }
    // A first sync after a start carries only each room's newest events, with a gap before them.
    for (ChatRoom& room : synced.rooms) {
        room.resetForGap(newestEvents(room, 20), QStringLiteral("gap"));
        room.ingest({});
    }
    double mainMilliseconds = 0;
    for (auto _ : state) {
        const double mainBefore = threadMilliseconds();
        auto store = std::make_unique<AppStore>(session, std::make_unique<APIClient>(),
                                                std::make_unique<NoVault>(),
                                                std::make_unique<MessageCache>(directory.path()));
        store->setMatrix(synced);
        // As the sync loop does: the rooms take the read histories over instead of copying them,
        // and are cut back to the kept number of messages.
        auto cached = QCoro::waitFor(store->messageCache()->read(session.id(), joined));
        for (auto history = cached.begin(); history != cached.end(); ++history)
            store->changeMatrix([&](MatrixState& matrix) {
                ChatRoom& room = *matrix.rooms.find(history.key());
                restoreHistory(room, std::move(history.value()));
                trimHistory(room);
            });
        benchmark::DoNotOptimize(store->matrix().rooms.size());
        state.counters["rooms"] = double(cached.size());
        mainMilliseconds += threadMilliseconds() - mainBefore;
        // Tearing the store down is the app's exit, not its start.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    // The main thread's own processor time; the files are read on the cache's thread.
    state.counters["main_ms"] = mainMilliseconds / double(state.iterations());
}
BENCHMARK(BM_ColdStart100Rooms)->Unit(benchmark::kMillisecond);
