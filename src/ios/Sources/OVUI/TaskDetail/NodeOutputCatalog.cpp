/*
 * Decides which node outputs are still to be read and reads them a few at a time. A plan gives the
 * sources, pending drops those whose files are already held, and load fetches the rest. load does
 * not touch results: it returns its own answer, which the caller has to merge.
 */
#include "TaskDetail/NodeOutputCatalog.h"

#include "Errors/Attempt.h"
#include "Network/APIClient.h"

#include <vector>

using namespace Qt::StringLiterals;

QList<NodeOutputSource> NodeOutputSource::plan(const BoardTask& task,
                                               const QList<TaskNode>& nodes) {
    QList<NodeOutputSource> sources;
    bool covered = false;
    for (const TaskNode& node : nodes) {
        sources.append(
            {node.taskId, node.title.value_or(node.id), node.status.value_or(QString())});
        covered = covered || node.taskId == task.taskID;
    }
    // Task "t" with nodes "a" and "b" gives t, a, b; if a node already has the task id "t",
    // nothing is put in front.
    if (!covered)
        sources.prepend({task.taskID, u"当前任务"_s, task.status});
    return sources;
}

size_t qHash(const NodeOutputSource& source, size_t seed) {
    // Hashes the same three fields that equality compares, as a QHash key needs.
    return qHashMulti(seed, source.id, source.title, source.status);
}

QList<NodeOutputSource> NodeOutputCatalog::pending(const QList<NodeOutputSource>& sources,
                                                   const std::optional<QString>& scope) const {
    QList<NodeOutputSource> wanted;
    for (const NodeOutputSource& source : sources) {
        if (scope && source.id != *scope)
            continue;
        // An error counts as unread and is tried again, while an empty file list counts as read.
        const auto found = results.constFind(source);
        if (found == results.cend() || std::holds_alternative<std::exception_ptr>(*found))
            wanted.append(source);
    }
    return wanted;
}

QCoro::Task<QHash<NodeOutputSource, NodeOutputCatalog::Result>>
NodeOutputCatalog::load(QList<NodeOutputSource> sources, APIClient& api, AccountSession session,
                        BoardTask task, std::stop_token stop) {
    QHash<NodeOutputSource, Result> answer;
    // The workers share these by reference; next moves on before a worker suspends, so another one
    // resuming meanwhile takes a different source.
    qsizetype next = 0;
    // Each worker takes the next source when its own ends, so at most four are in flight.
    const auto worker = [&]() -> QCoro::Task<> {
        while (next < sources.size() && !stop.stop_requested()) {
            const NodeOutputSource source = sources.at(next++);
            std::optional<QList<WorkspaceFile>> files;
            const Failure failure = co_await attempt(
                api.nodeOutputs(session, task, source.id, source.status == u"pending"_s, stop),
                files);
            answer.insert(source, failure ? Result(failure.error) : Result(std::move(*files)));
        }
    };
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < inFlight; ++i)
        workers.push_back(worker());
    // The workers are already running, so waiting in order does not serialise them. With six
    // sources, 0 to 3 start at once and 4 and 5 follow as workers come free.
    for (auto& running : workers)
        co_await running;
    co_return answer;
}
