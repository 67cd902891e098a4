/*
 * Works out, on each refresh, which tasks belong to which room and which of them changed since the
 * refresh before. update gathers links from workflows and task records, then compares each linked
 * task's progress with the last snapshot and collects the differences in `pending`. list and
 * unread only read what update left behind. The announcing of new tasks is separate: receive
 * filters creations against its own set of ids already seen.
 */
#include "Store/ConversationTasks.h"

#include "Tasks/TaskEvent.h"
#include "Text/LocalizedOrder.h"

#include <algorithm>

namespace {

//! Controller room ids may carry one leading "room:".
QString bareRoom(const QString& room) {
    return room.startsWith(QLatin1String("room:")) ? room.mid(5) : room;
}

bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

using Links = QMap<QString, QSet<QString>>;

//! Links only tasks still on the board, and only to a named room.
struct Linker {
    // A reference, so the map must outlive the linker. Later changes to node statuses do not
    // matter here, as only the keys are consulted.
    const QHash<QString, ConversationTasks::Progress>& current;
    Links links;

    void link(const QString& key, const std::optional<QString>& room) {
        if (!current.contains(key) || !present(room))
            return;
        links[bareRoom(*room)].insert(key);
    }
};

// Every other stage counts as open and is listed first.
bool settled(const BoardTask& task) {
    const TaskStage stage = task.stage();
    return stage == TaskStage::Completed || stage == TaskStage::Cancelled;
}

} // namespace

QList<TaskActivity::Creation> TaskActivity::receive(const QList<Creation>& creations) {
    QList<Creation> announced;
    for (const Creation& creation : creations) {
        // A creation dated exactly at enteredAt is still announced. With enteredAt 100, one dated
        // 99 is skipped without being remembered, and one dated 100 is returned once.
        if (creation.date < enteredAt || seen.contains(creation.id))
            continue;
        seen.insert(creation.id);
        announced.append(creation);
    }
    return announced;
}

void ConversationTasks::update(const QList<BoardTask>& tasks, const QList<TaskRecord>& records,
                               const QList<Workflow>& workflows, const QSet<QString>& archived,
                               bool complete, const QSet<QString>& cachedWorkflowIDs) {
    QHash<QString, Progress> current;
    for (const BoardTask& task : tasks) {
        // Tasks of archived rooms never enter `current`, and the linker accepts only keys found
        // there, so no later step can link them.
        if (!archived.contains(bareRoom(task.roomID.value_or(QString()))))
            current.insert(task.id, Progress{task.status, {}});
    }
    Linker linker{current, {}};

    // Reads the workflow links of the previous update, so it must run before workflowRooms is
    // replaced below. Only the cached ids are carried over; other old links have to be found
    // again.
    if (!cachedWorkflowIDs.isEmpty()) {
        for (auto room = workflowRooms.cbegin(); room != workflowRooms.cend(); ++room)
            for (const QString& key : room.value())
                if (cachedWorkflowIDs.contains(key))
                    linker.link(key, room.key());
    }

    for (const Workflow& workflow : workflows) {
        // Builds the form of BoardTask::id: team "t", project "p" and node "n" give "t/p/n".
        const QString prefix =
            workflow.team_id.value_or(QString()) + u'/' + workflow.project_id + u'/';
        // A reply route counts only on the "matrix" channel. A task can thus be linked to two
        // rooms, the one it was asked from and the one replied to.
        std::optional<QString> replyRoom;
        if (workflow.reply_route && !workflow.reply_route->isEmpty() &&
            workflow.reply_route->value(QStringLiteral("channel")).string() ==
                QLatin1String("matrix"))
            replyRoom = workflow.reply_route->value(QStringLiteral("target_session")).string();
        for (const Workflow::Node& node : workflow.nodes.value_or(QList<Workflow::Node>())) {
            linker.link(prefix + node.id, workflow.source_room_id);
            linker.link(prefix + node.id, replyRoom);
        }
        for (const Workflow::Detail& detail :
             workflow.tasks_detail.value_or(QList<Workflow::Detail>())) {
            // The key is built with the workflow's project, so a detail naming another project
            // would get the key of a different task.
            if (!present(detail.project_id) || detail.project_id == workflow.project_id)
                linker.link(prefix + detail.task_id, detail.source_room_id);
        }
    }
    // Taken before the records add their links; otherwise those would be carried over later as if
    // a workflow had made them.
    workflowRooms = linker.links;
    dates.clear();

    QMap<QString, QList<TaskActivity::Creation>> created;
    for (const TaskRecord& record : records) {
        const QString prefix = record.team_id.value_or(QString()) + u'/' +
                               record.project_id.value_or(QString()) + u'/';
        // An execution record links no room. It stores its status under the main task, so "e1"
        // going from one status to another changes the Progress of "t/p/m" and marks that task as
        // changed.
        if (record.task_kind == QLatin1String("execution")) {
            const std::optional<QString> main =
                record.main_task_id ? record.main_task_id : record.parent_task_id;
            if (!main)
                continue;
            const auto entry = current.find(prefix + *main);
            if (entry != current.end())
                entry->nodes.insert(record.task_id, record.status.value_or(QString()));
            continue;
        }
        // Only the main task's own record.
        if (record.main_task_id != record.task_id)
            continue;
        const QString key = prefix + record.task_id;
        linker.link(key, record.source_room_id);
        const std::optional<qint64> date = TaskEvent::readDate(record.created_at);
        // When records repeat a key the last one decides, so an unreadable date also removes an
        // earlier good one.
        if (date)
            dates.insert(key, *date);
        else
            dates.remove(key);
        // Only a dated task on the board, without a parent and asked from a named room, counts as
        // created there.
        if (date && current.contains(key) && !present(record.parent_task_id) &&
            present(record.source_room_id))
            created[bareRoom(*record.source_room_id)].append(
                {key, record.title.value_or(record.task_id), *date});
    }
    byRoom = linker.links;

    // Going on with partial data would drop the pending marks of tasks that did not load, and a
    // snapshot lacking them would make them look changed at the next complete update.
    if (!complete)
        return;
    creations = created;
    // Forgets marks of tasks no longer linked to that room, then rooms left with no marks.
    pending.removeIf([this](QMap<QString, QSet<QString>>::iterator room) {
        const QSet<QString> linked = byRoom.value(room.key());
        room->removeIf([&](const QString& key) { return !linked.contains(key); });
        return room->isEmpty();
    });
    Snapshot snapshot;
    for (auto room = byRoom.cbegin(); room != byRoom.cend(); ++room) {
        QMap<QString, Progress>& entries = snapshot[room.key()];
        for (const QString& key : room.value()) {
            const auto entry = current.constFind(key);
            if (entry == current.cend())
                continue;
            entries.insert(key, *entry);
            // With no earlier snapshot there is nothing to compare, so the first complete update
            // marks nothing.
            if (!previous)
                continue;
            const QMap<QString, Progress> old = previous->value(room.key());
            const auto before = old.constFind(key);
            // A task newly linked to the room has no earlier entry and counts as changed too.
            if (before == old.cend() || *before != *entry)
                pending[room.key()].insert(key);
        }
    }
    previous = std::move(snapshot);
}

QList<BoardTask> ConversationTasks::list(const QList<BoardTask>& tasks, const QString& room) const {
    const auto linked = byRoom.constFind(room);
    if (linked == byRoom.cend())
        return {};
    QList<BoardTask> listed;
    for (const BoardTask& task : tasks)
        if (linked->contains(task.id))
            listed.append(task);
    std::stable_sort(listed.begin(), listed.end(), [this](const BoardTask& a, const BoardTask& b) {
        if (settled(a) != settled(b))
            return !settled(a);
        const auto dateA = dates.constFind(a.id);
        const auto dateB = dates.constFind(b.id);
        const bool datedA = dateA != dates.cend();
        const bool datedB = dateB != dates.cend();
        // A task without a known creation date goes after the dated ones of its group.
        if (datedA != datedB)
            return datedA;
        if (datedA && *dateA != *dateB)
            return *dateA > *dateB;
        if (const int titles = localizedStandardCompare(a.title, b.title))
            return titles < 0;
        // The id settles equal titles, so the order does not depend on how the tasks came in.
        return a.id < b.id;
    });
    return listed;
}

QSet<QString> ConversationTasks::unread() const {
    QSet<QString> rooms;
    // An incomplete update changes byRoom without pruning `pending`, so a mark counts only while
    // its task is still linked.
    for (auto room = pending.cbegin(); room != pending.cend(); ++room)
        if (byRoom.value(room.key()).intersects(room.value()))
            rooms.insert(room.key());
    return rooms;
}
