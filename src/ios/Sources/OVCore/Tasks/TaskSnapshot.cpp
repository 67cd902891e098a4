/*
 * Reads the controller's JSON for one task into plain value types and arranges the task's nodes in
 * rows by what they depend on. Decoding starts at the reply's "task" object, and only ids are
 * required there; other fields stay unset when absent. The row sorting works on a copy of the
 * nodes and keeps no state between calls.
 */
#include "Tasks/TaskSnapshot.h"

#include <QSet>

QList<QList<TaskNode>> TaskNode::layers(const QList<TaskNode>& nodes) {
    QList<QList<TaskNode>> result;
    QList<TaskNode> remaining = nodes;
    while (!remaining.isEmpty()) {
        // Rebuilt each round before any node is placed, so a node never shares a row with one it
        // waits on. With B waiting on A, and C on B, round one places A, round two B, round three
        // C.
        QSet<QString> pending;
        for (const TaskNode& node : remaining)
            pending.insert(node.taskId);
        QList<TaskNode> layer;
        QList<TaskNode> waiting;
        for (const TaskNode& node : remaining) {
            const QStringList dependencies = node.dependsOn.value_or(QStringList());
            // An id that no node in the list carries is never pending, so such a dependency holds
            // nothing back.
            const bool ready =
                std::none_of(dependencies.cbegin(), dependencies.cend(),
                             [&pending](const QString& id) { return pending.contains(id); });
            (ready ? layer : waiting).append(node);
        }
        // No ready node means a cycle; without this exit `remaining` would stay the same and the
        // loop would never end.
        if (layer.isEmpty()) {
            result.append(remaining);
            break;
        }
        result.append(layer);
        remaining = waiting;
    }
    return result;
}

TaskNode TaskNode::decode(const JSONReader& reader) {
    // Values fill the members in declaration order. Several neighbours share a type, so a swapped
    // pair would still compile.
    return {reader.required<QString>("id"),           reader.required<QString>("taskId"),
            reader.optional<QString>("title"),        reader.optional<QString>("assignedTo"),
            reader.optional<QString>("status"),       reader.optional<QString>("spec"),
            reader.optional<QStringList>("dependsOn")};
}

bool TaskSnapshot::Detail::matches(const BoardTask& task) const {
    // A snapshot team is compared with an empty string when the board task has none, so a named
    // team does not match a task without one.
    return id == task.taskID && (!team || *team == task.teamID.value_or(QString())) &&
           (!projectId || *projectId == task.projectID);
}

TaskSnapshot::Detail TaskSnapshot::Detail::decode(const JSONReader& reader) {
    return {reader.required<QString>("id"),
            reader.optional<QString>("title"),
            reader.optional<QString>("team"),
            reader.optional<QString>("roomId"),
            reader.optional<QString>("status"),
            reader.optional<QString>("spec"),
            reader.optional<QString>("summary"),
            reader.optional<QString>("assignedTo"),
            reader.optional<QString>("originEventId"),
            reader.optional<QString>("resultStatus"),
            reader.optional<QList<TaskNode>>("nodes"),
            reader.optional<QList<Artifact>>("artifacts"),
            reader.optional<QString>("projectId")};
}

TaskSnapshot TaskSnapshot::decode(const JSONReader& reader) {
    return {reader.required<Detail>("task")};
}
