#pragma once

#include "Tasks/Models.h"
#include "Tasks/TaskSnapshot.h"
#include "Tasks/Workspace.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! The board task, and the execution node when one produced it, that a delivered file belongs to.
//! Handed from a file row to the preview and on to the task detail screen; a default value (no
//! board id) is QML's "no target".
struct ArtifactTarget {
    Q_GADGET
    QML_VALUE_TYPE(artifactTarget)
    Q_PROPERTY(QString boardID MEMBER boardID CONSTANT)
    Q_PROPERTY(QString nodeID READ nodeText CONSTANT)
    Q_PROPERTY(bool valid READ valid CONSTANT)

public:
    QString boardID;
    std::optional<QString> nodeID;

    QString nodeText() const { return nodeID.value_or(QString()); }
    bool valid() const { return !boardID.isEmpty(); }

    //! The first board task with this id.
    std::optional<BoardTask> task(const QList<BoardTask>& tasks) const;
    //! The node with this node id, when exactly one node has it.
    std::optional<TaskNode> node(const QList<TaskNode>& nodes) const;

    friend bool operator==(const ArtifactTarget&, const ArtifactTarget&) = default;
};

//! The execution nodes of a task's snapshot, which tell which node produced a file.
struct ArtifactOrigins {
    QList<TaskNode> nodes;

    //! The title of the first node whose task id is the artifact's task.
    std::optional<QString> title(const WorkspaceFile& file) const;
    //! The task itself for its own artifact, else the one node that produced it, same team only.
    std::optional<ArtifactTarget> target(const WorkspaceFile& file, const BoardTask& task) const;
};
