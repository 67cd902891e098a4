/*
 * Backs a node's summary tab. The node's facts, attempts and links are computed on each read from
 * the task's detail view model; only the execution summary and its error are held here, read from
 * the node's metadata. A new detail, node or retry, or a change in the detail, leads to restart,
 * which starts a load only when its key differs. Each change is announced through changed, so the
 * bound values are read again.
 */
#include "TaskDetail/NodeSummaryViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "TaskDetail/NodeLook.h"
#include "TaskDetail/TaskDetailViewModel.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

NodeSummaryViewModel::NodeSummaryViewModel(QObject* parent) : QObject(parent) {}

NodeSummaryViewModel::~NodeSummaryViewModel() {
    // A load still waiting finds its token stopped and its guard pointer null, and ends without
    // touching members.
    m_load.request_stop();
}

void NodeSummaryViewModel::setDetail(TaskDetailViewModel* detail) {
    if (m_detail == detail)
        return;
    // Otherwise the former detail would go on triggering restarts here.
    if (m_detail)
        disconnect(m_detail, nullptr, this, nullptr);
    m_detail = detail;
    if (detail)
        connect(detail, &TaskDetailViewModel::changed, this, [this] {
            // The getters read through the detail, so its change is passed on even when restart
            // finds nothing to load.
            emit changed();
            restart();
        });
    emit inputsChanged();
    restart();
}

void NodeSummaryViewModel::setNode(const QString& node) {
    if (m_node == node)
        return;
    m_node = node;
    emit inputsChanged();
    restart();
}

std::optional<TaskNode> NodeSummaryViewModel::shown() const {
    // The detail can also answer with its selected node, so a node that has left the plan may
    // still be shown.
    return m_detail ? m_detail->node(m_node) : std::nullopt;
}

QString NodeSummaryViewModel::status() const {
    const auto node = shown();
    return node ? node->status.value_or(QString()) : QString();
}

QString NodeSummaryViewModel::title() const {
    const auto node = shown();
    return node ? node->title.value_or(node->id) : QString();
}

QString NodeSummaryViewModel::statusLabel() const {
    return TaskStage::label(status());
}

QString NodeSummaryViewModel::statusTone() const {
    return NodeLook::stageTone(status());
}

QString NodeSummaryViewModel::assignee() const {
    const auto node = shown();
    return node && node->assignedTo ? *node->assignedTo : u"未分配"_s;
}

QString NodeSummaryViewModel::spec() const {
    const auto node = shown();
    return node ? node->spec.value_or(QString()) : QString();
}

QString NodeSummaryViewModel::summaryHeading() const {
    // Tested by its exact word before the stage, so a revision gets its own heading whatever stage
    // it maps to.
    if (status() == u"revision"_s)
        return u"修订说明"_s;
    if (TaskStage::fromStatus(status()) == TaskStage::Blocked)
        return u"执行说明"_s;
    return {};
}

QString NodeSummaryViewModel::error() const {
    return m_error ? u"执行结果 · "_s + *m_error : QString();
}

QList<AttemptRow> NodeSummaryViewModel::attemptRows() const {
    return m_detail ? NodeLook::attemptRows(m_detail->attempts({m_node})) : QList<AttemptRow>();
}

QList<NodeLink> NodeSummaryViewModel::links(const QStringList& ids) const {
    // Rows follow the order of ids, one for each entry; ids are compared with the nodes' task ids,
    // not their plan ids.
    QList<NodeLink> rows;
    const QList<TaskNode> nodes = m_detail ? m_detail->nodes() : QList<TaskNode>();
    for (const QString& id : ids) {
        const auto found = std::find_if(nodes.cbegin(), nodes.cend(),
                                        [&id](const TaskNode& node) { return node.taskId == id; });
        if (found == nodes.cend()) {
            rows.append({.id = id,
                         .link = false,
                         .title = id,
                         .statusLabel = QString(),
                         .tone = u"muted"_s});
            continue;
        }
        const QString status = found->status.value_or(QString());
        rows.append({.id = id,
                     .link = true,
                     .title = found->title.value_or(found->id),
                     .statusLabel = TaskStage::label(status),
                     .tone = NodeLook::stageTone(status)});
    }
    return rows;
}

QList<NodeLink> NodeSummaryViewModel::upstream() const {
    const auto node = shown();
    return links(node ? node->dependsOn.value_or(QStringList()) : QStringList());
}

QList<NodeLink> NodeSummaryViewModel::downstream() const {
    // A node stores only what it depends on, so the reverse links are found by scanning the plan.
    // If b and c depend on a, the page of a lists b and c in plan order.
    QStringList ids;
    if (m_detail)
        for (const TaskNode& node : m_detail->nodes())
            if (node.dependsOn.value_or(QStringList()).contains(m_node))
                ids.append(node.taskId);
    return links(ids);
}

void NodeSummaryViewModel::retry() {
    // Changes the key, so restart loads again although node and status are the same.
    ++m_retry;
    restart();
}

void NodeSummaryViewModel::restart() {
    if (!m_detail || m_node.isEmpty())
        return;
    // A detail change that leaves node, status and retry count alone does not reload; a status
    // going from "running" to "done" does, as the summary may have changed with it.
    const QStringList key{m_node, status(), QString::number(m_retry)};
    if (key == m_key)
        return;
    m_key = key;
    m_load.request_stop();
    // A stopped source cannot be used again, so each load gets a fresh one.
    m_load = std::stop_source();
    m_running.start(load(m_load.get_token()));
}

QCoro::Task<> NodeSummaryViewModel::load(std::stop_token stop) {
    QPointer<AppStore> store = m_detail->store();
    if (!store || !store->session() || !m_detail->found())
        co_return;
    // The view model may be destroyed during the wait, so this must be checked before any member
    // is used afterwards.
    QPointer<NodeSummaryViewModel> self(this);
    const AccountSession session = *store->session();
    m_loading = true;
    // Only the error is cleared; the previous summary stays readable while the new one loads.
    m_error.reset();
    emit changed();
    std::optional<JSONObject> meta;
    Failure failure = co_await attempt(
        store->api().taskMetadata(session, m_detail->state().task, m_node, stop), meta);
    // A replaced load leaves without clearing m_loading, which may by now belong to its successor.
    if (!self || stop.stop_requested())
        co_return;
    // Neither a summary nor an error of another sign-in is shown.
    const bool current = store && store->session() && store->session()->id() == session.id();
    if (current && meta)
        m_summary = content::string(*meta, u"summary"_s);
    else if (current)
        m_error = missingTaskMessage(failure).value_or(connectionMessage(failure));
    // Cleared even when the session has changed and the reply was dropped, or the page would stay
    // loading.
    m_loading = false;
    emit changed();
}
