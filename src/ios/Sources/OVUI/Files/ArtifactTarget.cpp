/*
 * Finds which board task and execution node a delivered file leads to. `ArtifactOrigins` compares
 * the file's artifact source with the task and its nodes, and `ArtifactTarget` looks the stored
 * ids up again in the current lists.
 */
#include "Files/ArtifactTarget.h"

#include <algorithm>

std::optional<BoardTask> ArtifactTarget::task(const QList<BoardTask>& tasks) const {
    for (const BoardTask& task : tasks)
        if (task.id == boardID)
            return task;
    return std::nullopt;
}

std::optional<TaskNode> ArtifactTarget::node(const QList<TaskNode>& nodes) const {
    if (!nodeID)
        return std::nullopt;
    const auto matches = [&](const TaskNode& node) { return node.taskId == *nodeID; };
    // Node ids may repeat, and a repeated one names no single node, so it gives none.
    if (std::count_if(nodes.begin(), nodes.end(), matches) != 1)
        return std::nullopt;
    return *std::find_if(nodes.begin(), nodes.end(), matches);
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

std::optional<ArtifactTarget> ArtifactOrigins::target(const WorkspaceFile& file,
                                                      const BoardTask& task) const {
    const auto* artifact = std::get_if<WorkspaceFile::Artifact>(&file.source);
    // The empty id is refused here, since it would otherwise equal a task whose own `taskID` is
    // empty.
    if (!artifact || artifact->team != task.teamID || artifact->task.isEmpty())
        return std::nullopt;
    if (artifact->task == task.taskID)
        return ArtifactTarget{task.id, std::nullopt};
    const ArtifactTarget node{task.id, artifact->task};
    // With node task ids a, b, b, a file from a gets a target and a file from b gets none.
    if (node.node(nodes))
        return node;
    return std::nullopt;
}
