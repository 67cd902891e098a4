/*
 * Times two read paths on generated data: building a task board listing under a search, and
 * turning a large JSON reply into a trace report. Each input sits in a function-local static that
 * is filled on the first call, before any timing loop starts, and is only read afterwards. The
 * report benchmark and the decode-only one run over the same byte array, so the difference between
 * their times is roughly what the report adds to the decode.
 */
#include "Store/TaskBoardListing.h"
#include "Traces/TaskTraceReport.h"
#include "JSON/JSONValue.h"

#include <benchmark/benchmark.h>

namespace {

// 2,000 tasks in 40 projects of two teams, every fifth with a sub-task record.
struct Board {
    QList<BoardTask> tasks;
    QList<TaskRecord> records;
    QList<Project> projects;
};

const Board& board() {
    static const Board made = [] {
        static const QStringList statuses{"pending", "in_progress", "submitted", "completed",
                                          "blocked", "cancelled",   "assigned"};
        Board board;
        for (int project = 0; project < 40; ++project) {
            Project item;
            item.project_id = QStringLiteral("P-%1").arg(project);
            item.title = QStringLiteral("项目 %1").arg(project);
            item.team_id = project % 2 ? QStringLiteral("dev") : QStringLiteral("ops");
            item.updated_at = JSONValue(1'700'000'000'000.0 + project * 1000.0);
            board.projects.append(item);
        }
        for (int at = 0; at < 2000; ++at) {
            // Forty projects share the tasks in turn, 50 each: P-3 gets T-3, T-43, T-83 and so on.
            const Project& project = board.projects.at(at % 40);
            BoardTask task;
            task.taskID = QStringLiteral("T-%1").arg(at);
            task.projectID = project.project_id;
            const QString team = project.team_id.value_or(QString());
            task.teamID = team;
            task.id = team + u'/' + task.projectID + u'/' + task.taskID;
            task.title = QStringLiteral("Task %1 整理需求").arg(at);
            task.projectTitle = project.title;
            // Seven statuses and forty projects have no common factor, so the tasks of one project
            // still run through all the statuses instead of repeating a few.
            task.status = statuses.at(at % statuses.size());
            task.assignee = QStringLiteral("@worker-%1:orvanta.local").arg(at % 9);
            board.tasks.append(task);
            TaskRecord record;
            record.task_id = task.taskID;
            record.team_id = team;
            record.project_id = task.projectID;
            // Creation times differ by one per task, so no two main records tie when ordered by
            // them.
            record.created_at = JSONValue(1'700'000'000'000.0 + at);
            board.records.append(record);
            // Adds 400 records to the 2,000. Because 40 is a multiple of 5, they all fall in the
            // eight projects whose number divides by 5, and there every task has one.
            if (at % 5 == 0) {
                // Copied after the record is complete, so the sub-task has the same team, project
                // and creation time as its main task; only the id, the link to the main task and
                // the title are set anew.
                TaskRecord sub = record;
                sub.task_id = task.taskID + QStringLiteral("-e1");
                sub.main_task_id = task.taskID;
                sub.title = QStringLiteral("子任务 %1").arg(at);
                board.records.append(sub);
            }
        }
        return board;
    }();
    return made;
}

//! Project groups ordered by name under a search that a sub-task record answers too.
void BM_BoardListing(benchmark::State& state) {
    const Board& data = board();
    TaskBoardFilter filter;
    filter.byProject = true;
    filter.order = TaskBoardFilter::Order::Name;
    // As plain text this occurs in no task or project title, only in sub-task titles whose number
    // starts with 1, such as 10, 15, 100 or 1995: 222 in all.
    filter.setSearch(QStringLiteral("子任务 1"));
    const QHash<QString, ChatRoom> rooms;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TaskBoardListing(filter, data.tasks, data.records, data.projects, rooms, {}));
}
BENCHMARK(BM_BoardListing)->Unit(benchmark::kMillisecond);

// About 5 MB: 400 traces of 30 observations each, nested, with usage and attributes.
const QByteArray& traceBytes() {
    static const QByteArray bytes = [] {
        QByteArray json = R"({"task_id":"T-1","team_id":"dev","retrieval_complete":true,)"
                          R"("tasks":[{"task_id":"T-1","title":"主任务"}],"traces":[)";
        for (int trace = 0; trace < 400; ++trace) {
            // The JSON is joined by hand, so the comma goes before every element but the first.
            if (trace)
                json += ',';
            // Traces rotate over 6 agents and 40 run ids, so each run id is shared by ten traces:
            // run-3 has traces 3, 43, 83 and so on.
            json += R"({"task_id":"T-1","trace":{"id":"trace-)" + QByteArray::number(trace) +
                    R"(","name":"执行","userId":"agent-)" + QByteArray::number(trace % 6) +
                    R"(","timestamp":)" + QByteArray::number(1'700'000'000'000 + trace * 1000) +
                    R"(,"metadata":{"orvanta.run.id":"run-)" + QByteArray::number(trace % 40) +
                    R"("}},"observations":[)";
            for (int step = 0; step < 30; ++step) {
                if (step)
                    json += ',';
                // Step 3 of trace 2 starts 2,030 after the base and ends at 2,037. The last step
                // starts 290 into its trace, well before the next trace begins at 1,000.
                const qint64 start = 1'700'000'000'000 + trace * 1000 + step * 10;
                // Each observation names the one before it as parent and step 0 names none, so a
                // trace is a single chain 30 levels deep. The ids o0 to o29 return in every trace
                // and are unique only within one.
                json += R"({"id":"o)" + QByteArray::number(step) + R"(","type":")" +
                        (step % 3 ? "TOOL" : "GENERATION") + R"(","name":"step )" +
                        QByteArray::number(step) + R"(","startTime":)" + QByteArray::number(start) +
                        R"(,"endTime":)" + QByteArray::number(start + 7) +
                        (step ? R"(,"parentObservationId":"o)" + QByteArray::number(step - 1) + '"'
                              : QByteArray()) +
                        R"(,"usageDetails":{"input":120,"output":30},"metadata":{"attributes":)"
                        R"({"gen_ai.operation.name":"chat","orvanta.outcome":"ok"}},)"
                        R"("input":"请读取需求文档并整理要点，输出清单。","output":{"text":")" +
                        QByteArray(180, 'x') + R"("}})";
            }
            json += "]}";
        }
        json += "]}";
        return json;
    }();
    return bytes;
}

//! Decoding, validating and grouping the whole report.
void BM_TraceReport(benchmark::State& state) {
    const QByteArray& bytes = traceBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TaskTraceReport(JSONValue::decode(bytes), "T-1", QStringLiteral("dev"), std::nullopt));
    // Set after the loop, when the iteration count is final; the library derives the throughput
    // from it.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TraceReport)->Unit(benchmark::kMillisecond);

//! The decode alone of the same bytes, for comparison.
void BM_TraceReportDecodeOnly(benchmark::State& state) {
    const QByteArray& bytes = traceBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(JSONValue::decode(bytes));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TraceReportDecodeOnly)->Unit(benchmark::kMillisecond);

} // namespace
