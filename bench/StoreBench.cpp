#include "SyncFixture.h"

#include "Store/AppStore.h"
#include "Store/CachedHistory.h"
#include "JSON/JSONDecoding.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

void ensureApplication() {
    static int argc = 1;
    static char name[] = "ovbench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class NoVault : public SessionStorage {
public:
    QCoro::Task<> save(const AccountSession&) override { co_return; }
    QCoro::Task<> clear() override { co_return; }
};

} // namespace

//! A cold start: the store is created and the cached histories of 100 rooms of 1,000 messages
//! each are read from disk and merged into the freshly synced rooms.
void BM_ColdStart100Rooms(benchmark::State& state) {
    ensureApplication();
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
    double mainSeconds = 0;
    for (auto _ : state) {
        const double mainBefore = threadSeconds();
        AppStore store(session, std::make_unique<APIClient>(), std::make_unique<NoVault>(),
                       std::make_unique<MessageCache>(directory.path()));
        store.setMatrix(synced);
        const auto cached = QCoro::waitFor(store.messageCache()->read(session.id(), joined));
        for (auto history = cached.cbegin(); history != cached.cend(); ++history)
            store.changeMatrix([&](MatrixState& matrix) {
                restoreHistory(*matrix.rooms.find(history.key()), history.value());
            });
        benchmark::DoNotOptimize(store.matrix().rooms.size());
        state.counters["rooms"] = double(cached.size());
        mainSeconds += threadSeconds() - mainBefore;
    }
    // The main thread's own processor time; the files are read on the cache's thread.
    state.counters["main_ms"] = mainSeconds * 1000.0 / double(state.iterations());
}
BENCHMARK(BM_ColdStart100Rooms)->Unit(benchmark::kMillisecond);
