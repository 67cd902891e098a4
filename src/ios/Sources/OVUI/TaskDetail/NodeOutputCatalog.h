#pragma once

#include "Network/AccountSession.h"
#include "Tasks/Models.h"
#include "Tasks/TaskSnapshot.h"
#include "Tasks/Workspace.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <stop_token>
#include <variant>

class APIClient;

//! One source of node outputs: a node, or the task itself as "当前任务". A changed title or
//! status makes another source, fetched anew.
struct NodeOutputSource {
    QString id;
    QString title;
    QString status;

    friend bool operator==(const NodeOutputSource&, const NodeOutputSource&) = default;

    //! The nodes in order, with the task in front unless a node stands for it.
    static QList<NodeOutputSource> plan(const BoardTask& task, const QList<TaskNode>& nodes);
};

size_t qHash(const NodeOutputSource& source, size_t seed = 0);

//! The outputs read so far, by source: the files, or the error of the last try.
struct NodeOutputCatalog {
    using Result = std::variant<QList<WorkspaceFile>, std::exception_ptr>;
    QHash<NodeOutputSource, Result> results;

    //! The sources of the scope (all without one) with no files read yet.
    QList<NodeOutputSource> pending(const QList<NodeOutputSource>& sources,
                                    const std::optional<QString>& scope) const;
    //! Reads the sources, at most four at a time; one more starts as each ends, none once
    //! stopped. Never throws: a failed source holds its error.
    static QCoro::Task<QHash<NodeOutputSource, Result>> load(QList<NodeOutputSource> sources,
                                                             APIClient& api, AccountSession session,
                                                             BoardTask task, std::stop_token stop);
    static constexpr int inFlight = 4;
};
