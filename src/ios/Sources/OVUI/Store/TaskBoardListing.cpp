/*
 * Builds the board's sections from tasks, records, projects and rooms in one pass each. Records
 * come first and yield creation dates and the main tasks found through their sub-tasks. Projects
 * then open the groups, and tasks fill them, adding groups for projects not in the list. Each task
 * that passes the search goes both into its project group and into a stage bucket; only the end of
 * the constructor picks which of the two becomes the sections. Lookups join on keys of team,
 * project and task with "/" between, so all sides must build them alike.
 */
#include "Store/TaskBoardListing.h"

#include "Tasks/TaskEvent.h"
#include "Text/LocalizedOrder.h"

#include <algorithm>

namespace {

bool contains(const QString& candidate, const QString& search) {
    return candidate.contains(search, Qt::CaseInsensitive);
}

// An absent value never matches, not even an empty search text, which any present string contains.
bool contains(const std::optional<QString>& candidate, const QString& search) {
    return candidate && contains(*candidate, search);
}

// An absent team or project leaves its part empty but keeps the slash: project p1 and task t1
// without a team give "/p1/t1".
QString recordKey(const TaskRecord& record, const QString& task) {
    return record.team_id.value_or(QString()) + u'/' + record.project_id.value_or(QString()) +
           u'/' + task;
}

QString withTeam(QString title, const std::optional<QString>& team) {
    if (team && !team->isEmpty())
        title += QStringLiteral(" · ") + *team;
    return title;
}

// Ids break ties between equal titles, so two groups of the same name keep a fixed order from one
// draw to the next.
bool byTitle(const TaskBoardListing::Group& a, const TaskBoardListing::Group& b) {
    if (const int titles = localizedStandardCompare(a.title, b.title))
        return titles < 0;
    return a.id < b.id;
}

//! Dated groups first in either date order; equal or missing dates fall back to the titles.
bool before(const TaskBoardListing::Group& a, const TaskBoardListing::Group& b,
            TaskBoardFilter::Order order) {
    if (order != TaskBoardFilter::Order::Name) {
        // This has to come before the dates are compared: an undated group goes last under Newest
        // and Oldest alike, and the comparison stays a consistent ordering for the sort.
        if (a.date.has_value() != b.date.has_value())
            return a.date.has_value();
        if (a.date && *a.date != *b.date)
            return order == TaskBoardFilter::Order::Newest ? *a.date > *b.date : *a.date < *b.date;
    }
    return byTitle(a, b);
}

} // namespace

TaskBoardListing::TaskBoardListing(const TaskBoardFilter& filter, const QList<BoardTask>& tasks,
                                   const QList<TaskRecord>& records,
                                   const QList<Project>& projectList,
                                   const QHash<QString, ChatRoom>& rooms,
                                   const QSet<QString>& leftOut) {
    const QString search = filter.search().trimmed();

    QHash<QString, qint64> created;
    QSet<QString> matched;
    for (const TaskRecord& record : records) {
        // Dates are gathered before the search is looked at, since ordering needs them even when
        // nothing is searched. A record whose date cannot be read adds no entry, and its task may
        // then take the room's date.
        if (const auto date = TaskEvent::readDate(record.created_at))
            created.insert(recordKey(record, record.task_id), *date);
        if (search.isEmpty())
            continue;
        // The main task id wins over the parent's. A record with neither is no sub-task and lifts
        // nothing; its own text is matched later through the board task.
        const std::optional<QString> main =
            record.main_task_id ? record.main_task_id : record.parent_task_id;
        if (main && (contains(record.task_id, search) || contains(record.title, search) ||
                     contains(record.assigned_to, search)))
            // A matching sub-task lifts its main task into the results.
            matched.insert(recordKey(record, *main));
    }

    QList<Group> all;
    QHash<QString, qsizetype> position;
    QHash<QString, qint64> projectDates;
    for (const Project& project : projectList) {
        const QString id = project.id();
        Group group{id, withTeam(project.title, project.team_id), std::nullopt, {}};
        // A project listed twice keeps the place of its first entry but takes the title of its
        // last, and the date below follows the last entry too, being removed if that one has none.
        if (const auto known = position.constFind(id); known != position.cend())
            all[*known] = std::move(group);
        else {
            // Positions are indexes into the unsorted list, so they hold only until the sort
            // below. The size is read before the append and is thus the new group's index.
            position.insert(id, all.size());
            all.append(std::move(group));
        }
        if (const auto date = TaskEvent::readDate(project.updated_at))
            projectDates.insert(id, *date);
        else
            projectDates.remove(id);
    }

    QHash<TaskStage, QList<BoardTask>> stages;
    for (const BoardTask& task : tasks) {
        const QString room = task.roomID.value_or(QString());
        if (leftOut.contains(room))
            continue;
        const QString key = task.teamID.value_or(QString()) + u'/' + task.projectID;
        auto known = position.constFind(key);
        if (known == position.cend()) {
            const QString title =
                task.projectID.isEmpty() ? QStringLiteral("独立任务") : task.projectTitle;
            known = position.insert(key, all.size());
            all.append(Group{key, withTeam(title, task.teamID), std::nullopt, {}});
        }
        // Taken only after a possible append, which can move the groups in memory and would leave
        // an earlier reference dangling.
        Group& group = all[*known];

        std::optional<qint64> date;
        // The creation date of the task's record comes first; the room's last activity stands in
        // only when no record gave one, and a value of 0 or less counts as no activity.
        if (const auto found = created.constFind(task.id); found != created.cend())
            date = *found;
        else if (const auto chat = rooms.constFind(room);
                 chat != rooms.cend() && chat->lastActivity() > 0)
            date = chat->lastActivity();
        // Done before the search test, so tasks the search hides still date their group and typing
        // does not reorder the projects. Tasks dated 100, 300 and 200 leave the group at 300.
        if (date && (!group.date || *date > *group.date))
            group.date = date;

        // The group's title counts as well, so a search that matches a project's title or its team
        // suffix keeps every task of that project.
        const bool passes = search.isEmpty() || matched.contains(task.id) ||
                            contains(task.title, search) || contains(task.taskID, search) ||
                            contains(task.assignee, search) || contains(task.projectID, search) ||
                            contains(task.teamID, search) || contains(group.title, search);
        if (!passes)
            continue;
        group.rows.append(task);
        stages[task.stage()].append(task);
    }

    // A project's own update date replaces the one derived from its tasks, even when it is older.
    // Groups made only from tasks keep the derived date.
    for (Group& group : all)
        if (const auto date = projectDates.constFind(group.id); date != projectDates.cend())
            group.date = *date;
    std::stable_sort(all.begin(), all.end(),
                     [&](const Group& a, const Group& b) { return before(a, b, filter.order); });
    projects = all;

    if (filter.byProject) {
        // Groups without rows stay in the full project list but get no section. A selected id that
        // matches no group with rows leaves the board empty.
        for (const Group& group : std::as_const(projects))
            if (!group.rows.isEmpty() && (!filter.selected || group.id == *filter.selected))
                groups.append(group);
        return;
    }
    // Sections follow the fixed order of the stages, not the filter's order. A stage enters the
    // hash only with its first row, so no empty section can appear.
    for (const TaskStage stage : TaskStage::allCases())
        if (const auto bucket = stages.constFind(stage); bucket != stages.cend())
            groups.append(Group{stage.rawValue(), stage.rawValue(), std::nullopt, *bucket});
}
