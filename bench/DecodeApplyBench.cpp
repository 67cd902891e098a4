// The road of one sync reply, each beside simdjson's parse-only of the same bytes timed with each
// iteration: the counter "x_parse" is the ratio of the iterations to those floors.
#include "ParseFloor.h"
#include "ProcessFigures.h"

#include "Room/MatrixState.h"
#include "JSON/JSONDecoding.h"
#include "JSON/OffThread.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

//! The floor against itself: each iteration is the floor's parse alone, so "x_parse" reads 1
//! when both are timed alike.
void BM_SimdjsonParseOnly(benchmark::State& state) {
    const QByteArray& bytes = generatedSync(int(state.range(0)), int(state.range(1)));
    const simdjson::padded_string padded(bytes.constData(), size_t(bytes.size()));
    simdjson::dom::parser parser;
    ParseFloor floor(bytes);
    for (auto _ : state) {
        floor.measure(state);
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(padded).get(root));
    }
    floor.report(state);
}
BENCHMARK(BM_SimdjsonParseOnly)
    ->ArgNames({"rooms", "events"})
    ->Args({100, 50})
    ->Args({100, 500})
    ->Args({1000, 20})
    ->Unit(benchmark::kMillisecond);

//! Parse, decode, apply to an empty account and free, all on this thread.
void BM_DecodeApplySync(benchmark::State& state) {
    const QByteArray& bytes = generatedSync(int(state.range(0)), int(state.range(1)));
    ParseFloor floor(bytes);
    for (auto _ : state) {
        floor.measure(state);
        MatrixState matrix;
        matrix.apply(decodeJSON<SyncResponse>(bytes), QString("@me:orvanta.local"));
        benchmark::DoNotOptimize(matrix.rooms.size());
    }
    floor.report(state);
}
BENCHMARK(BM_DecodeApplySync)
    ->ArgNames({"rooms", "events"})
    ->Args({100, 50})
    ->Args({100, 500})
    ->Args({1000, 20})
    ->Unit(benchmark::kMillisecond);

//! The highest resident memory above the start while the 100 × 500 reply is decoded and
//! applied, in a child process of its own so that nothing earlier adds to its peak; as a
//! multiple of the reply's size ("x_size").
void BM_DecodeApplySyncPeakMemory(benchmark::State& state) {
    const QByteArray& bytes = generatedSync(100, 500);
    for (auto _ : state) {
        int channel[2];
        if (pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            // The child inherits its parent's high-water mark, which earlier benchmarks raised:
            // the mark starts again from what is resident once freed pages are returned.
            returnFreedPages();
            const double before = residentMiB();
            double peak = -1;
            if (restartPeakResident()) {
                MatrixState matrix;
                matrix.apply(decodeJSON<SyncResponse>(bytes), QString("@me:orvanta.local"));
                benchmark::DoNotOptimize(matrix.rooms.size());
                peak = peakResidentMiB() - before;
            }
            (void)!write(channel[1], &peak, sizeof peak);
            _exit(0);
        }
        double peak = 0;
        (void)!read(channel[0], &peak, sizeof peak);
        close(channel[0]);
        close(channel[1]);
        waitpid(child, nullptr, 0);
        if (peak < 0) {
            state.SkipWithError("the resident high-water mark cannot be restarted");
            break;
        }
        state.counters["peak_MiB"] = peak;
        state.counters["x_size"] = peak / (double(bytes.size()) / (1024.0 * 1024.0));
    }
}
BENCHMARK(BM_DecodeApplySyncPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

//! The main thread's share of freeing a decoded and applied 100 × 500 reply: freed here
//! (release 0) or handed to the pool (release 1, as the store does). Only the freeing is timed.
void BM_SyncReplyFreeMainThread(benchmark::State& state) {
    const QByteArray& bytes = generatedSync(100, 500);
    const bool handOff = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto reply = std::make_unique<SyncResponse>(decodeJSON<SyncResponse>(bytes));
        auto matrix = std::make_unique<MatrixState>();
        matrix->apply(*reply, QString("@me:orvanta.local"));
        state.ResumeTiming();
        if (handOff)
            releaseOffThread(std::move(*reply));
        reply.reset();
        state.PauseTiming();
        matrix.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncReplyFreeMainThread)
    ->ArgName("release")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

MatrixEvent pageMessage(int index, std::optional<int> edits) {
    MatrixEvent event;
    event.event_id = QStringLiteral("$m%1:orvanta.local").arg(index);
    event.sender = QStringLiteral("@li.lei:orvanta.local");
    event.type = QStringLiteral("m.room.message");
    event.origin_server_ts = 1700000000000.0 + index * 10.0;
    event.content = {{"msgtype", "m.text"}, {"body", QStringLiteral("消息 %1").arg(index)}};
    if (edits) {
        event.origin_server_ts = 1700000000000.0 + *edits * 10.0 + 5.0;
        event.content = {
            {"msgtype", "m.text"},
            {"body", "* 已更正"},
            {"m.new_content", JSONObject{{"msgtype", "m.text"}, {"body", "已更正"}}},
            {"m.relates_to",
             JSONObject{{"rel_type", "m.replace"},
                        {"event_id", QStringLiteral("$m%1:orvanta.local").arg(*edits)}}}};
        event.event_id = QStringLiteral("$e%1:orvanta.local").arg(*edits);
    }
    return event;
}

//! An older history page of `range(0)` messages, newest first, every fifth edited (its edit
//! listed first, as a page runs), prepended to a room of 1,000 newer messages.
void BM_HistoryPageEditsFirst(benchmark::State& state) {
    const int count = int(state.range(0));
    QList<MatrixEvent> newer;
    for (int i = 0; i < 1000; ++i)
        newer.append(pageMessage(count + i, std::nullopt));
    QList<MatrixEvent> page;
    for (int i = count - 1; i >= 0; --i) {
        if (i % 5 == 0)
            page.append(pageMessage(i, i));
        page.append(pageMessage(i, std::nullopt));
    }
    for (auto _ : state) {
        state.PauseTiming();
        ChatRoom room(QStringLiteral("!history:orvanta.local"));
        room.ingest(newer);
        room.previousBatch = QStringLiteral("p1");
        state.ResumeTiming();
        room.prepend(page, QStringLiteral("p2"), QStringLiteral("p1"));
        benchmark::DoNotOptimize(room.messages().size());
    }
}
BENCHMARK(BM_HistoryPageEditsFirst)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
