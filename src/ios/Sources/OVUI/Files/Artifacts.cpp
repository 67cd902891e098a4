/*
 * Turns board tasks and loaded entries into the groups, rows and texts of the artifact list,
 * without keeping any state. The entries are keyed by board task id, and a missing key means the
 * task is still loading, which several functions treat differently from an entry with no files.
 * The format filter decides which files count, and the order decides how tasks and files are
 * sorted.
 */
#include "Files/Artifacts.h"

#include "Style/ChatDates.h"
#include "Text/LocalizedOrder.h"

#include <QDateTime>

#include <algorithm>

QList<BoardTask> Artifacts::tasks(const QList<BoardTask>& board, const QString& team) {
    if (team.isEmpty())
        return board;
    QList<BoardTask> kept;
    for (const BoardTask& task : board)
        if (task.teamID == team)
            kept.append(task);
    return kept;
}

QList<Artifacts::Revision> Artifacts::revision(const QList<BoardTask>& tasks, int retry) {
    QList<Revision> key;
    key.reserve(tasks.size());
    // Two keys are equal only with the same tasks in the same order, so a new status, changed
    // declared files or a higher `retry` makes the list load again.
    for (const BoardTask& task : tasks)
        key.append({task.id, task.status, task.projectFiles, retry});
    return key;
}

namespace {

// The result refers into `task` or `entries`, so both must outlive its use. A loaded entry wins
// even when its file list is empty.
const QList<WorkspaceFile>& source(const BoardTask& task, const Artifacts::Entries& entries) {
    const auto entry = entries.constFind(task.id);
    return entry != entries.cend() ? entry->files : task.projectFiles;
}

//! Whether any file passes the format; the order does not matter for that.
bool anyFile(const BoardTask& task, const Artifacts::Entries& entries,
             const ArtifactFilter& format) {
    const QList<WorkspaceFile>& files = source(task, entries);
    return std::any_of(files.begin(), files.end(),
                       [&](const WorkspaceFile& file) { return format.keeps(file.name); });
}

} // namespace

QList<WorkspaceFile> Artifacts::files(const BoardTask& task, const Entries& entries,
                                      const ArtifactSelection& selection) {
    const QList<WorkspaceFile>& source = ::source(task, entries);
    QList<WorkspaceFile> kept;
    for (const WorkspaceFile& file : source)
        if (selection.format.keeps(file.name))
            kept.append(file);
    // Under the other orders the files keep the order of their source. The stable sort does the
    // same for names that compare equal.
    if (selection.order == TaskBoardFilter::Order::Name)
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            return localizedStandardCompare(a.name, b.name) < 0;
        });
    return kept;
}

QList<TaskBoardListing::Group> Artifacts::groups(const QList<TaskBoardListing::Group>& projects,
                                                 const Entries& entries,
                                                 const ArtifactSelection& selection) {
    QList<TaskBoardListing::Group> kept;
    // Each group is taken by value, because its rows are replaced while the caller's list stays as
    // it is.
    for (TaskBoardListing::Group group : projects) {
        QList<BoardTask> rows;
        for (const BoardTask& task : std::as_const(group.rows)) {
            const auto entry = entries.constFind(task.id);
            // A task without an entry stays, since its files are not known yet, and a failed one
            // stays so its error can be seen. Rows can therefore disappear as entries arrive and
            // turn out to hold no matching file.
            if (entry == entries.cend() || entry->error || anyFile(task, entries, selection.format))
                rows.append(task);
        }
        group.rows = std::move(rows);
        if (!group.rows.isEmpty() || group.id == selection.project)
            kept.append(std::move(group));
    }
    return kept;
}

QList<BoardTask> Artifacts::sorted(QList<BoardTask> tasks, const Entries& entries,
                                   TaskBoardFilter::Order order) {
    const auto date = [&](const BoardTask& task) -> std::optional<qint64> {
        const auto entry = entries.constFind(task.id);
        return entry != entries.cend() ? entry->date : std::nullopt;
    };
    std::sort(tasks.begin(), tasks.end(), [&](const BoardTask& a, const BoardTask& b) {
        const std::optional<qint64> first = date(a);
        const std::optional<qint64> second = date(b);
        // With dates 30, none and 10, the newest order gives 30, 10, none and the oldest order 10,
        // 30, none. Equal dates, or two missing ones, fall through to the title.
        if (order != TaskBoardFilter::Order::Name && first != second) {
            if (!first || !second)
                return first.has_value();
            return order == TaskBoardFilter::Order::Newest ? *first > *second : *first < *second;
        }
        const int titles = localizedStandardCompare(a.title, b.title);
        // The id settles equal titles. `std::sort` is not stable, so without it such rows could
        // swap places between rebuilds.
        return titles != 0 ? titles < 0 : a.id < b.id;
    });
    return tasks;
}

QString Artifacts::detail(const BoardTask& task, const Entries& entries,
                          const ArtifactSelection& selection) {
    const auto entry = entries.constFind(task.id);
    if (entry == entries.cend())
        return QStringLiteral("加载中…");
    if (entry->error)
        return QStringLiteral("部分产物加载失败");
    // Counts only files that pass the format: three loaded files of which two match read "2 个文件".
    QString text =
        QString::number(files(task, entries, selection).size()) + QStringLiteral(" 个文件");
    if (entry->date)
        text += QStringLiteral(" · ") +
                chatLocale().toString(QDateTime::fromMSecsSinceEpoch(*entry->date).date(),
                                      QLocale::ShortFormat);
    return text;
}

QStringList Artifacts::extensions(const QList<BoardTask>& tasks, const Entries& entries) {
    QSet<QString> found;
    for (const BoardTask& task : tasks) {
        // Declared files of a task still loading are left out, so the extensions grow as entries
        // arrive.
        const auto entry = entries.constFind(task.id);
        if (entry == entries.cend())
            continue;
        for (const WorkspaceFile& file : entry->files)
            if (const QString extension = fileExtension(file.name); !extension.isEmpty())
                found.insert(extension);
    }
    QStringList sorted(found.begin(), found.end());
    sorted.sort();
    return sorted;
}

// The board's error comes before everything else. Loading is named only while there are no tasks,
// and after that the text depends on whether a format is chosen.
QString Artifacts::empty(const std::optional<QString>& boardError, bool loading, bool noTasks,
                         const ArtifactFilter& format) {
    if (boardError)
        return *boardError;
    if (loading && noTasks)
        return QStringLiteral("正在加载…");
    return format == ArtifactFilter() ? QStringLiteral("暂无产物")
                                      : QStringLiteral("暂无匹配的产物");
}
