/*
 * Measures listing delivered files by project: a board listing is built, its groups are narrowed
 * by a file selection, and each remaining group's tasks are sorted and asked for their matching
 * files. The input is generated once and shared read-only by the iterations. Tasks and file
 * entries meet through the task id, under which the entries are inserted, so both sides need the
 * same string.
 */
#include "Files/Artifacts.h"

#include <benchmark/benchmark.h>

namespace {

// 5,000 delivered files over 200 loaded tasks in 20 projects of two teams, dated and not.
struct Delivered {
    QList<BoardTask> tasks;
    QList<TaskRecord> records;
    QList<Project> projects;
    Artifacts::Entries entries;
};

// The static is filled during the first call, which the benchmark makes ahead of its timing loop,
// so generation is not measured.
const Delivered& delivered() {
    static const Delivered made = [] {
        static const QStringList kinds{"png", "md", "pdf", "json", "py", "csv", "txt", "zip"};
        Delivered data;
        for (int project = 0; project < 20; ++project) {
            Project item;
            item.project_id = QStringLiteral("P-%1").arg(project);
            item.title = QStringLiteral("项目 %1").arg(project);
            item.team_id = project % 2 ? QStringLiteral("dev") : QStringLiteral("ops");
            data.projects.append(item);
        }
        for (int at = 0; at < 200; ++at) {
            const Project& project = data.projects.at(at % 20);
            BoardTask task;
            task.taskID = QStringLiteral("T-%1").arg(at);
            task.projectID = project.project_id;
            const QString team = project.team_id.value_or(QString());
            task.teamID = team;
            // Task 21 falls in project 21 % 20 = 1, so its id is dev/P-1/T-21.
            task.id = team + u'/' + task.projectID + u'/' + task.taskID;
            task.title = QStringLiteral("任务 %1").arg(at);
            task.status = QStringLiteral("completed");
            data.tasks.append(task);
            TaskRecord record;
            record.task_id = task.taskID;
            record.team_id = team;
            record.project_id = task.projectID;
            data.records.append(record);
            Artifacts::Entry entry;
            // Numbers run down from 25 to 1, so files are added against their numeric order and
            // sorting has work to do.
            for (int file = 0; file < 25; ++file)
                entry.files.append(
                    {QStringLiteral("产物 %1.%2").arg(25 - file).arg(kinds.at(file % 8)),
                     WorkspaceFile::Artifact{task.taskID, team, std::nullopt, std::nullopt},
                     std::nullopt, std::nullopt, false, 1024});
            // Task numbers divisible by 3 get no date, 67 of the 200. The others share 17 possible
            // dates, so ties occur: tasks 1 and 35 both land one step after the base.
            if (at % 3)
                entry.date = 1'700'000'000'000 + qint64(at % 17) * 86'400'000;
            data.entries.insert(task.id, entry);
        }
        return data;
    }();
    return made;
}

//! The project groups, their task rows in order and every task's files in name order under a
//! category filter.
void BM_ArtifactGroups(benchmark::State& state) {
    const Delivered& data = delivered();
    ArtifactSelection selection;
    selection.format = ArtifactFilter{ArtifactFilter::Category{ArtifactKind::Document}};
    selection.order = TaskBoardFilter::Order::Name;
    TaskBoardFilter filter;
    filter.byProject = true;
    filter.order = TaskBoardFilter::Order::Newest;
    const QHash<QString, ChatRoom> rooms;
    for (auto _ : state) {
        const TaskBoardListing listing(filter, data.tasks, data.records, data.projects, rooms, {});
        qsizetype shown = 0;
        for (const TaskBoardListing::Group& group :
             Artifacts::groups(listing.groups, data.entries, selection)) {
            for (const BoardTask& task :
                 Artifacts::sorted(group.rows, data.entries, TaskBoardFilter::Order::Newest))
                shown += Artifacts::files(task, data.entries, selection).size();
        }
        // Using the total keeps the compiler from dropping the loops that produced it.
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_ArtifactGroups)->Unit(benchmark::kMillisecond);

} // namespace
