#include "Conversation/ConversationRow.h"
#include "ConversationFixture.h"
#include "Runs/ProcessRows.h"
#include "Runs/RunVocabulary.h"

#include <benchmark/benchmark.h>

namespace {

//! What the run views add to the conversation rows: every run's header and its open timeline's
//! rows, as if each run were open on screen.
void BM_RunViewRows(benchmark::State& state) {
    const ChatRoom room = conversationBenchRoom();
    const QList<ConversationRow> rows = conversationRows(room, {conversationBenchAgent()});
    ProcessRowInputs inputs;
    inputs.groupOpen = [](const QString&) { return true; };
    inputs.rowOpen = [](const QString&) { return false; };
    qsizetype drawn = 0;
    for (auto _ : state) {
        drawn = 0;
        for (const ConversationRow& row : rows) {
            if (!row.process)
                continue;
            benchmark::DoNotOptimize(run::compactCounts(*row.process));
            benchmark::DoNotOptimize(run::statusTitle(*row.process));
            benchmark::DoNotOptimize(run::actionTitle(*row.process));
            drawn += processRows(*row.process, inputs).size();
        }
    }
    state.counters["rows"] = double(drawn);
}
BENCHMARK(BM_RunViewRows)->Unit(benchmark::kMillisecond);

} // namespace
