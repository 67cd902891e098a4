/*
 * Builds a task's event timeline from the metadata held by the detail view model and the node and
 * attempt metadata gathered in m_history. Setting the detail or retrying leads to restart(), which
 * stops the previous load and starts a new one. load() first shows what is already known, then
 * fetches the ids failed() still reports and rebuilds the timeline. The rows, the header and the
 * failure text are computed on demand from m_events, m_history and the detail, so changed() must
 * follow an update of these.
 */
#include "TaskDetail/TaskEventListViewModel.h"

#include "Store/AppStore.h"
#include "Style/ChatDates.h"
#include "TaskDetail/NodeLook.h"
#include "TaskDetail/TaskDetailViewModel.h"

using namespace Qt::StringLiterals;

TaskEventListViewModel::TaskEventListViewModel(QObject* parent) : QObject(parent) {}

TaskEventListViewModel::~TaskEventListViewModel() {
    m_load.request_stop();
}

void TaskEventListViewModel::setDetail(TaskDetailViewModel* detail) {
    if (m_detail == detail)
        return;
    m_detail = detail;
    emit inputsChanged();
    restart();
}

QString TaskEventListViewModel::header() const {
    return u"任务事件 · "_s + QString::number(m_events.size());
}

// Collects the task ids of the current nodes and the ids of their earlier attempts, then takes
// away those with an entry in m_history. With nodes a and b, attempt c and history for a, the
// result is b and c. load() uses it as its list of ids to fetch.
QSet<QString> TaskEventListViewModel::failed() const {
    QSet<QString> ids;
    if (!m_detail)
        return ids;
    for (const TaskNode& node : m_detail->nodes())
        ids.insert(node.taskId);
    for (const TaskAttempt& attempt : m_detail->attempts())
        ids.insert(attempt.id);
    for (auto it = m_history.cbegin(); it != m_history.cend(); ++it)
        ids.remove(it.key());
    return ids;
}

QString TaskEventListViewModel::failedText() const {
    const qsizetype count = failed().size();
    // Before a load ends, failed() also holds ids that are still being fetched, so the count is
    // held back until then.
    if (m_loading || count == 0)
        return {};
    return QString::number(count) + u" 个节点暂无可读事件记录"_s;
}

// An entry that holds an empty object still counts as read; nullopt means there is no entry at
// all.
std::optional<JSONObject> TaskEventListViewModel::cached(const QString& id) const {
    const auto found = m_history.constFind(id);
    return found == m_history.cend() ? std::nullopt : std::optional(*found);
}

QList<AttemptRow> TaskEventListViewModel::attemptRows() const {
    return m_detail ? NodeLook::attemptRows(m_detail->attempts()) : QList<AttemptRow>();
}

QList<TaskEventEntry> TaskEventListViewModel::rows() const {
    // Both getters return lists by value, so one copy is kept for the whole loop; the iterators
    // compared below must come from the same list.
    const QList<TaskNode> nodes = m_detail ? m_detail->nodes() : QList<TaskNode>();
    const QList<TaskAttempt> attempts = m_detail ? m_detail->attempts() : QList<TaskAttempt>();
    const QLocale locale = chatLocale();
    QList<TaskEventEntry> rows;
    for (const TaskEvent& event : m_events) {
        TaskEventEntry row{.id = event.id(),
                           .label = event.label,
                           .date = chatMomentText(event.date, locale),
                           .actor = event.actor.value_or(QString()),
                           .note = event.note.value_or(QString()),
                           .node = event.nodeID.value_or(QString()),
                           .hasNode = event.nodeID.has_value(),
                           .link = QString(),
                           .linkText = QString()};
        if (event.nodeID) {
            const QString& id = *event.nodeID;
            const auto node = std::find_if(nodes.cbegin(), nodes.cend(),
                                           [&id](const TaskNode& n) { return n.taskId == id; });
            const bool attempt = std::any_of(attempts.cbegin(), attempts.cend(),
                                             [&id](const TaskAttempt& a) { return a.id == id; });
            // A current node wins over an attempt with the same id. An id that is neither keeps an
            // empty link, though hasNode stays true.
            if (node != nodes.cend()) {
                row.link = u"node"_s;
                row.linkText = node->title.value_or(node->id);
            } else if (attempt) {
                row.link = u"attempt"_s;
                // The id is cut to 13 characters: "task-0123456789" shows as "task-01234567".
                row.linkText = u"历史执行 · "_s + id.left(13);
            }
        }
        rows.append(row);
    }
    return rows;
}

void TaskEventListViewModel::openNode(const QString& taskId) {
    if (!m_detail)
        return;
    const QList<TaskNode> nodes = m_detail->nodes();
    // selectRow() takes a position, so the task id is looked up in the current node list; an id no
    // longer there does nothing.
    for (int at = 0; at < nodes.size(); ++at)
        if (nodes.at(at).taskId == taskId)
            return m_detail->selectRow(at);
}

void TaskEventListViewModel::retry() {
    restart();
}

void TaskEventListViewModel::restart() {
    m_load.request_stop();
    // A stop request cannot be taken back, so the next load needs a fresh source; with the old one
    // it would count as stopped from the start.
    m_load = std::stop_source();
    if (m_detail)
        m_running.start(load(m_load.get_token()));
}

QCoro::Task<> TaskEventListViewModel::load(std::stop_token stop) {
    QPointer<AppStore> store = m_detail->store();
    if (!store || !store->session() || !m_detail->found())
        co_return;
    // The view model can be destroyed while the request is pending, so self is tested before any
    // member is touched after the await.
    QPointer<TaskEventListViewModel> self(this);
    const AccountSession session = *store->session();
    m_loading = true;
    m_events = TaskEvent::timeline(m_detail->state().meta, m_history);
    emit changed();
    // Ids read by earlier loads are in m_history already, so a retry requests just the missing
    // ones.
    const QStringList ids = failed().values();
    const auto read = co_await store->api().nodeHistory(session, m_detail->state().task, ids,
                                                        m_detail->attempts(), stop);
    // A result is dropped if a newer load has replaced this one or the account session has changed
    // since the request was sent.
    if (!self || stop.stop_requested() || !store || !store->session() ||
        store->session()->id() != session.id())
        co_return;
    // Merges the answer into the map, keeping earlier entries, so ids missing from this answer
    // remain in failed().
    m_history.insert(read);
    m_events = TaskEvent::timeline(m_detail->state().meta, m_history);
    m_loading = false;
    emit changed();
}
