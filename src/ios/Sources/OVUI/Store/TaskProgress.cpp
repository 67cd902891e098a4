/*
 * Counts the nodes of a main task and keeps the most urgent open one, from a snapshot's nodes or
 * from the task records. Both ways feed add(), so they count and rank alike. step() then turns the
 * result and the parent's status into one line of text.
 */
#include "Store/TaskProgress.h"

#include "Tasks/Models.h"

namespace {

//! Lower is more urgent; none for a node that is settled or in no known stage.
std::optional<int> urgency(const QString& status) {
    // The finer words are told apart only within the active stage: there "revision" gets 1 and
    // overtakes review at 2, while "assigned" gets 4 and falls behind other active work at 3.
    switch (TaskStage::fromStatus(status).value()) {
    case TaskStage::Blocked:
        return 0;
    case TaskStage::Active:
        if (status == QLatin1String("revision"))
            return 1;
        return status == QLatin1String("assigned") ? 4 : 3;
    case TaskStage::Review:
        return 2;
    case TaskStage::Pending:
        return 5;
    case TaskStage::Completed:
    case TaskStage::Cancelled:
    case TaskStage::Unknown:
        break;
    }
    return std::nullopt;
}

} // namespace

TaskProgress::TaskProgress(const QList<TaskNode>& nodes) {
    for (const TaskNode& node : nodes)
        add(node.status.value_or(QString()), node.title.value_or(node.id));
}

void TaskProgress::add(const QString& status, const QString& title) {
    ++total;
    // A completed node never becomes the current one. A cancelled or unknown one gets no rank
    // either, yet it stays in the total and so keeps the count from being full.
    if (TaskStage::fromStatus(status) == TaskStage::Completed) {
        ++completed;
        return;
    }
    const std::optional<int> rank = urgency(status);
    // The strict comparison keeps the earlier of two equals: ranks 3, 1, 1 in that order leave the
    // second node current.
    if (rank && (!current || *rank < current->priority))
        current = Current{title, status, *rank};
}

QHash<QString, TaskProgress> TaskProgress::index(const QList<TaskRecord>& records, bool complete) {
    QHash<QString, TaskProgress> progress;
    if (!complete)
        return progress;
    for (const TaskRecord& record : records) {
        if (record.task_kind != QLatin1String("execution"))
            continue;
        const std::optional<QString> main =
            record.main_task_id ? record.main_task_id : record.parent_task_id;
        // Without a main task there is no key to count under; an empty id is skipped too, or such
        // records would pile up under one shared key.
        if (!main || main->isEmpty())
            continue;
        const QString key = record.team_id.value_or(QString()) + u'/' +
                            record.project_id.value_or(QString()) + u'/' + *main;
        progress[key].add(record.status.value_or(QString()), record.title.value_or(record.task_id));
    }
    return progress;
}

std::optional<QString> TaskProgress::step(const QString& parent) const {
    const TaskStage stage = TaskStage::fromStatus(parent);
    if (stage != TaskStage::Active && stage != TaskStage::Review && stage != TaskStage::Blocked)
        return std::nullopt;
    if (current)
        return TaskStage::label(current->status) + QStringLiteral(" · ") + current->title;
    static const QStringList waiting{"in_progress", "active", "running", "submitted"};
    // No current node does not yet mean all are done: with 2 completed and 1 cancelled, 2 is not 3
    // and no line appears. The test for at least one node keeps 0 of 0 from passing as finished.
    if (total >= 1 && completed == total && waiting.contains(parent))
        return QStringLiteral("等待负责人验收");
    return std::nullopt;
}
