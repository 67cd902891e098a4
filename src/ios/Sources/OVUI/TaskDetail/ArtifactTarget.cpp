#include "TaskDetail/ArtifactTarget.h"

std::optional<BoardTask> ArtifactTarget::task(const QList<BoardTask>& tasks) const {
    for (const BoardTask& task : tasks)
        if (task.id == boardID)
            return task;
    return std::nullopt;
}

std::optional<TaskNode> ArtifactTarget::node(const QList<TaskNode>& nodes) const {
    if (!nodeID)
        return std::nullopt;
    std::optional<TaskNode> found;
    for (const TaskNode& node : nodes) {
        if (node.taskId != *nodeID)
            continue;
        if (found)
            return std::nullopt;
        found = node;
    }
    return found;
}

std::optional<QString> ArtifactOrigins::title(const WorkspaceFile& file) const {
    const auto* artifact = std::get_if<WorkspaceFile::Artifact>(&file.source);
    if (!artifact)
        return std::nullopt;
    for (const TaskNode& node : nodes)
        if (node.taskId == artifact->task)
            return node.title;
    return std::nullopt;
}
