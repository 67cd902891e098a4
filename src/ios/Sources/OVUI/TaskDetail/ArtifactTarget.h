#pragma once

#include "Tasks/Models.h"
#include "Tasks/TaskSnapshot.h"
#include "Tasks/Workspace.h"

#include <QList>
#include <QString>

#include <optional>

//! The board task, and the node of it, that a delivered file belongs to.
struct ArtifactTarget {
    QString boardID;
    std::optional<QString> nodeID;

    friend bool operator==(const ArtifactTarget&, const ArtifactTarget&) = default;

    std::optional<BoardTask> task(const QList<BoardTask>& tasks) const;
    //! The one node with the target's task id; none when none or several have it.
    std::optional<TaskNode> node(const QList<TaskNode>& nodes) const;
};

//! The nodes of a snapshot, which tell what node produced a delivered file.
struct ArtifactOrigins {
    QList<TaskNode> nodes;

    //! The title of the first node whose task id is the artifact's task.
    std::optional<QString> title(const WorkspaceFile& file) const;
};
