/*
 * Holds the state of one task's page: it finds the task in the store by key, loads its snapshot,
 * metadata and files, and tracks the selected and focused node. Store signals run update, which
 * refreshes the task, its record and the agents and then calls restart; that begins a load only
 * when the revision differs. Each stage of a load announces itself through changed, so parts
 * appear as they arrive, while selection and focus use selectionChanged. After every wait a load
 * checks that the object, its stop token and the session still hold.
 */
#include "TaskDetail/TaskDetailViewModel.h"

#include "Errors/Attempt.h"
#include "Files/ArtifactTarget.h"
#include "Files/BrowserFile.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "TaskDetail/NodeLook.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

QString failureText(const std::exception_ptr& error) {
    // The message for a missing task wins; other errors give their general description.
    return missingTaskMessage(error).value_or(errorDescription(error));
}

} // namespace

TaskDetailViewModel::TaskDetailViewModel(QObject* parent) : QObject(parent) {}

TaskDetailViewModel::~TaskDetailViewModel() {
    m_load.request_stop();
}

void TaskDetailViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // Any of these can alter what update copies: the task, its record, the agents or the session
    // to load with.
    m_storeSignals.watch(store,
                         {&AppStore::tasksChanged, &AppStore::taskIndexChanged,
                          &AppStore::sessionChanged, &AppStore::managersChanged,
                          &AppStore::workersChanged},
                         this, &TaskDetailViewModel::update);
    emit inputsChanged();
    update();
}

void TaskDetailViewModel::setTaskKey(const QString& key) {
    if (m_taskKey == key)
        return;
    m_taskKey = key;
    // Another task's loaded values never stand under this task's title.
    m_state = {};
    m_files.clear();
    m_failures.clear();
    // node falls back on the selection, so a kept one could answer for a node of the former task.
    m_selected.reset();
    emit inputsChanged();
    emit selectionChanged();
    update();
}

void TaskDetailViewModel::setEntryNode(const QString& node) {
    if (m_entryNode == node)
        return;
    m_entryNode = node;
    emit inputsChanged();
    emit changed();
}

void TaskDetailViewModel::update() {
    std::optional<BoardTask> task;
    if (m_store)
        for (const BoardTask& known : m_store->tasks())
            if (known.id == m_taskKey) {
                task = known;
                break;
            }
    // When the store no longer lists the task, its last copy stays in m_state and only this flag
    // drops, which also keeps restart from loading.
    m_found = task.has_value();
    if (task) {
        m_state.task = *task;
        // Reset first, so a record that has left the index does not linger. A missing team or
        // project id compares as empty, so a task without a team matches a record without one.
        m_state.record.reset();
        for (const TaskRecord& record : m_store->taskIndex())
            if (record.team_id.value_or(QString()) == task->teamID.value_or(QString()) &&
                record.project_id.value_or(QString()) == task->projectID &&
                record.task_id == task->taskID) {
                m_state.record = record;
                break;
            }
    }
    QList<Assistant> agents;
    if (m_store)
        agents = m_store->managers() + m_store->workers();
    m_topology.setAgents(agents);
    emit changed();
    restart();
}

// Everything that makes the loaded detail stale, as one comparable list. Task "p" with status
// "running", refresh count 2 and a child execution "n1" that is done gives "p", "2", "running",
// "n1/done"; a new status of the child alone is enough for a reload.
QStringList TaskDetailViewModel::revision() const {
    const BoardTask& task = m_state.task;
    QStringList executions;
    if (m_store)
        for (const TaskRecord& record : m_store->taskIndex())
            if (record.team_id.value_or(QString()) == task.teamID.value_or(QString()) &&
                record.project_id.value_or(QString()) == task.projectID &&
                record.main_task_id == task.taskID)
                executions.append(record.task_id + u'/' + record.status.value_or(QString()));
    // Sorted, so a mere reordering of the index does not look like a change.
    executions.sort();
    return QStringList{task.id, QString::number(m_refresh), task.status} + executions;
}

void TaskDetailViewModel::restart() {
    if (!m_found)
        return;
    const QStringList key = revision();
    if (key == m_revision)
        return;
    // Stored before the load starts, so store signals arriving meanwhile with the same revision do
    // not start it over.
    m_revision = key;
    m_load.request_stop();
    m_load = std::stop_source();
    m_running.start(load(m_load.get_token()));
}

void TaskDetailViewModel::reload() {
    // The count is part of the revision, so this forces a load even if nothing in the store has
    // changed.
    ++m_refresh;
    restart();
}

bool TaskDetailViewModel::sameSession(const AccountSession& session) const {
    // Compares by id; a store that is gone or signed out counts as another session.
    return m_store && m_store->session() && m_store->session()->id() == session.id();
}

QCoro::Task<> TaskDetailViewModel::load(std::stop_token stop) {
    if (!m_store || !m_store->session())
        co_return;
    QPointer<TaskDetailViewModel> self(this);
    const AccountSession session = *m_store->session();
    // A copy, because update may replace m_state.task during the waits, and the reply must be
    // checked against the task that was asked for.
    const BoardTask task = m_state.task;
    m_loading = true;
    m_failures.clear();
    emit changed();
    APIClient& api = m_store->api();
    std::optional<TaskSnapshot> reply;
    const Failure failure = co_await attempt(
        api.detail<TaskSnapshot>(session, task, std::nullopt, std::nullopt, stop), reply);
    if (!self || stop.stop_requested())
        co_return;
    bool current = sameSession(session);
    // A reply for some other task is refused and reported as an invalid response, not shown.
    if (current && reply && reply->task.matches(task)) {
        m_state.snapshot = reply->task;
        // The topology gets the nodes before openEntry, which may focus one of them there.
        m_topology.setNodes(m_state.nodes());
        openEntry();
    } else if (current) {
        m_failures.append(u"概要 · "_s + (reply ? APIError::invalidResponse().description()
                                                : failureText(failure)));
    }
    // Shows the snapshot, or its failure line, without waiting for the files.
    emit changed();
    // Runs after the snapshot, whose artifacts it reads, and also when the snapshot failed, so
    // metadata and files can still appear.
    if (current)
        co_await loadFiles(session, task, stop);
    // Checked again because loadFiles has waited too; a load that was replaced must not end the
    // loading state of the one after it.
    if (!self || stop.stop_requested())
        co_return;
    m_loading = false;
    emit changed();
}

QCoro::Task<> TaskDetailViewModel::loadFiles(AccountSession session, BoardTask task,
                                             std::stop_token stop) {
    // The two requests run in turn and fail separately: each failure adds its own line, and the
    // steps after it go on. If the metadata fails, the values read earlier stay in use, including
    // the result path below.
    QPointer<TaskDetailViewModel> self(this);
    APIClient& api = m_store->api();
    std::optional<JSONObject> meta;
    const Failure metaFailure =
        co_await attempt(api.taskMetadata(session, task, std::nullopt, stop), meta);
    // Each reply counts only while the session it was asked with is still the store's.
    if (!self || stop.stop_requested() || !sameSession(session))
        co_return;
    if (meta)
        m_state.meta = *meta;
    else
        m_failures.append(u"事件 · "_s + failureText(metaFailure));
    emit changed();
    QList<Artifact> artifacts;
    // The snapshot's artifacts come first and are kept when the listing fails.
    if (m_state.snapshot)
        artifacts = m_state.snapshot->artifacts.value_or(QList<Artifact>());
    std::optional<ArtifactList> listed;
    const Failure listFailure = co_await attempt(
        api.detail<ArtifactList>(session, task, u"files"_s, std::nullopt, stop), listed);
    if (!self || stop.stop_requested() || !sameSession(session))
        co_return;
    if (listed)
        artifacts += listed->files.value_or(QList<Artifact>());
    else
        m_failures.append(u"产物 · "_s + failureText(listFailure));
    const auto resultPath = content::string(m_state.meta, u"result_path"_s);
    // Not announced here: load emits changed once this returns, together with the end of loading.
    m_files = task.outputFiles(artifacts, resultPath);
}

void TaskDetailViewModel::openEntry() {
    // The entry node is opened once, so later reloads do not pull the user back to it. While it is
    // not found the flag stays unset, and a later snapshot can still open it.
    if (m_openedEntry || m_entryNode.isEmpty())
        return;
    const auto node = ArtifactTarget{m_taskKey, m_entryNode}.node(m_state.nodes());
    if (!node)
        return;
    m_openedEntry = true;
    setTab(1);
    select(*node);
}

bool TaskDetailViewModel::entryNotice() const {
    // Waits for a snapshot and the end of loading, so a plan that failed to load is not taken for
    // a missing node.
    return !m_loading && !m_entryNode.isEmpty() && m_state.snapshot &&
           !ArtifactTarget{m_taskKey, m_entryNode}.node(m_state.nodes());
}

QString TaskDetailViewModel::statusLabel() const {
    return TaskStage::label(m_state.status());
}

QString TaskDetailViewModel::statusTone() const {
    return NodeLook::stageTone(m_state.status());
}

bool TaskDetailViewModel::main() const {
    return m_state.record && m_state.record->task_kind == u"main"_s;
}

bool TaskDetailViewModel::traceMain() const {
    // The metadata decides whenever it names a kind, even one that is not "main"; the index record
    // is asked only without it.
    const auto kind = content::string(m_state.meta, u"task_kind"_s);
    if (kind)
        return *kind == u"main"_s;
    return main();
}

QString TaskDetailViewModel::source() const {
    // Here the index record comes first and the metadata is the fallback.
    if (m_state.record && m_state.record->source_room_id)
        return *m_state.record->source_room_id;
    return content::string(m_state.meta, u"source_room_id"_s).value_or(QString());
}

QString TaskDetailViewModel::originEvent() const {
    return m_state.snapshot ? m_state.snapshot->originEventId.value_or(QString()) : QString();
}

void TaskDetailViewModel::setTab(int tab) {
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

TaskOverview TaskDetailViewModel::overview() const {
    if (!m_store)
        return TaskOverview::make(m_state, {});
    return TaskOverview::make(m_state, m_store->taskIndex(),
                              m_store->managers() + m_store->workers());
}

QList<OriginFile> TaskDetailViewModel::fileRows() const {
    // Built once for all rows; a file without a known origin gets an empty one.
    const ArtifactOrigins origins{m_state.nodes()};
    QList<OriginFile> rows;
    for (const WorkspaceFile& file : m_files)
        rows.append({.file = BrowserFile::workspace(file),
                     .origin = origins.title(file).value_or(QString())});
    return rows;
}

QList<NodeListRow> TaskDetailViewModel::nodeRows() const {
    const QList<TaskNode> nodes = m_state.nodes();
    QList<NodeListRow> rows;
    for (const TaskNode& node : nodes) {
        const QString status = node.status.value_or(QString());
        // The row id is the node's plan id, not its task id. For nodes a, b and c the line is
        // drawn under a and b; last is reached only inside the loop, so an empty plan is no
        // problem.
        rows.append({.id = node.id,
                     .title = node.title.value_or(node.id),
                     .statusLabel = TaskStage::label(status),
                     .tone = NodeLook::stageTone(status),
                     .hairline = node.id != nodes.last().id});
    }
    return rows;
}

QList<TaskAttempt> TaskDetailViewModel::attempts(const QSet<QString>& current) const {
    return TaskAttempt::history(m_state.meta, current);
}

QList<TaskAttempt> TaskDetailViewModel::attempts() const {
    // The task ids of all nodes in the plan form the current set passed to the history.
    QSet<QString> current;
    for (const TaskNode& node : m_state.nodes())
        current.insert(node.taskId);
    return attempts(current);
}

std::optional<TaskNode> TaskDetailViewModel::node(const QString& taskId) const {
    // The plan is searched first, so its fresh status wins over the selected copy; that copy
    // serves only when the node has left the plan.
    for (const TaskNode& node : m_state.nodes())
        if (node.taskId == taskId)
            return node;
    if (m_selected && m_selected->taskId == taskId)
        return m_selected;
    return std::nullopt;
}

void TaskDetailViewModel::select(const TaskNode& node) {
    // Set before the focus, whose own signal would otherwise reach listeners with the old
    // selection. The signal below is still needed, since an unchanged focus emits nothing.
    m_selected = node;
    setFocusedNode(node.taskId);
    emit selectionChanged();
}

void TaskDetailViewModel::selectRow(int index) {
    // The index counts in the same plan order as nodeRows; one out of range, such as -1, is
    // ignored.
    const QList<TaskNode> nodes = m_state.nodes();
    if (index >= 0 && index < nodes.size())
        select(nodes.at(index));
}

void TaskDetailViewModel::selectCard(const QString& key) {
    // A key with no card selects nothing.
    for (const TopologyCard& card : m_topology.layout().cards)
        if (card.key == key)
            return select(card.node);
}

void TaskDetailViewModel::clearSelection() {
    if (!m_selected)
        return;
    // The focused node is left as it is; only the selection goes.
    m_selected.reset();
    emit selectionChanged();
}

void TaskDetailViewModel::setFocusedNode(const QString& taskId) {
    // An unchanged focus emits nothing, so pages may report the same node repeatedly.
    if (m_focused == taskId)
        return;
    m_focused = taskId;
    m_topology.setFocused(taskId);
    emit selectionChanged();
}
