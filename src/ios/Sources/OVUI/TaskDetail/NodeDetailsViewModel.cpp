#include "TaskDetail/NodeDetailsViewModel.h"

#include "Files/BrowserFile.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "TaskDetail/TaskDetailViewModel.h"

using namespace Qt::StringLiterals;

NodeDetailsViewModel::NodeDetailsViewModel(QObject* parent) : QObject(parent) {}

NodeDetailsViewModel::~NodeDetailsViewModel() {
    m_load.request_stop();
}

void NodeDetailsViewModel::setDetail(TaskDetailViewModel* detail) {
    if (m_detail == detail)
        return;
    if (m_detail)
        disconnect(m_detail, nullptr, this, nullptr);
    m_detail = detail;
    if (detail)
        connect(detail, &TaskDetailViewModel::changed, this, &NodeDetailsViewModel::planChanged);
    emit inputsChanged();
    planChanged();
}

void NodeDetailsViewModel::setNode(const QString& node) {
    if (m_node == node)
        return;
    m_node = node;
    m_scope = node;
    emit inputsChanged();
    planChanged();
}

void NodeDetailsViewModel::setTab(int tab) {
    if (m_tab == tab)
        return;
    m_tab = tab;
    planChanged();
}

bool NodeDetailsViewModel::exists() const {
    return m_detail && m_detail->node(m_node).has_value();
}

QString NodeDetailsViewModel::current() const {
    if (m_scope && m_detail)
        for (const TaskNode& node : m_detail->nodes())
            if (node.taskId == *m_scope)
                return node.taskId;
    return m_node;
}

void NodeDetailsViewModel::appear() {
    if (m_detail)
        m_detail->setFocusedNode(current());
    m_shown = current();
}

QList<NodeOutputSource> NodeDetailsViewModel::sources() const {
    return m_detail ? NodeOutputSource::plan(m_detail->state().task, m_detail->nodes())
                    : QList<NodeOutputSource>();
}

QList<NodeOutputSource> NodeDetailsViewModel::visible() const {
    QList<NodeOutputSource> shown = sources();
    if (m_scope)
        shown.removeIf([this](const NodeOutputSource& source) { return source.id != *m_scope; });
    return shown;
}

bool NodeDetailsViewModel::unresolved() const {
    return !m_catalog.pending(visible(), std::nullopt).isEmpty();
}

QString NodeDetailsViewModel::scopeLabel() const {
    if (!m_scope)
        return u"全部节点"_s;
    const QList<NodeOutputSource> shown = visible();
    return shown.isEmpty() ? u"节点已变更"_s : shown.first().title;
}

QList<NodeSource> NodeDetailsViewModel::scopeItems() const {
    QList<NodeSource> items;
    for (const NodeOutputSource& source : sources())
        items.append({.id = source.id, .title = source.title});
    return items;
}

QString NodeDetailsViewModel::countText() const {
    qsizetype total = 0;
    for (const NodeOutputSource& source : visible()) {
        const auto found = m_catalog.results.constFind(source);
        if (found != m_catalog.results.cend())
            if (const auto* files = std::get_if<QList<WorkspaceFile>>(&*found))
                total += files->size();
    }
    return QString::number(total) + u" 个文件"_s;
}

QString NodeDetailsViewModel::notice() const {
    if (visible().isEmpty())
        return u"原执行节点已不在当前计划中。"_s;
    if (!m_loading && countText().startsWith(u"0 "_s) && !unresolved())
        return u"暂无节点产物"_s;
    return {};
}

QList<NodeOutputGroup> NodeDetailsViewModel::groups() const {
    QList<NodeOutputGroup> groups;
    const QString own = m_detail ? m_detail->state().task.taskID : QString();
    for (const NodeOutputSource& source : visible()) {
        const auto found = m_catalog.results.constFind(source);
        if (found == m_catalog.results.cend())
            continue;
        NodeOutputGroup group;
        group.id = source.id;
        group.title = source.title;
        if (const auto* failure = std::get_if<std::exception_ptr>(&*found)) {
            group.error = source.title + u" · "_s + connectionMessage(*failure);
        } else {
            const auto& files = std::get<QList<WorkspaceFile>>(*found);
            for (const WorkspaceFile& file : files)
                group.files.append({.file = BrowserFile::workspace(file),
                                    .origin = source.id == own ? QString() : source.title});
            group.heading = !files.isEmpty() && !m_scope;
        }
        groups.append(group);
    }
    return groups;
}

void NodeDetailsViewModel::choose(const QString& id) {
    const std::optional<QString> scope = id.isEmpty() ? std::nullopt : std::optional(id);
    if (m_scope == scope)
        return;
    m_scope = scope;
    planChanged();
}

void NodeDetailsViewModel::retry() {
    ++m_retry;
    planChanged();
}

void NodeDetailsViewModel::planChanged() {
    // The focused node follows the summary's node once the page is on screen.
    if (m_detail && !m_shown.isEmpty() && m_shown != current())
        appear();
    emit changed();
    restart();
}

void NodeDetailsViewModel::restart() {
    if (!m_detail || m_tab == 0) {
        // The panel left the screen: its load goes with it.
        m_load.request_stop();
        m_request.reset();
        return;
    }
    auto request = std::make_pair(visible(), m_retry);
    if (m_request == request)
        return;
    m_request = std::move(request);
    m_load.request_stop();
    m_load = std::stop_source();
    m_running.start(load(m_load.get_token()));
}

QCoro::Task<> NodeDetailsViewModel::load(std::stop_token stop) {
    QPointer<AppStore> store = m_detail->store();
    if (!store || !store->session() || !m_detail->found())
        co_return;
    QPointer<NodeDetailsViewModel> self(this);
    const AccountSession session = *store->session();
    const QList<NodeOutputSource> pending = m_catalog.pending(sources(), m_scope);
    m_loading = !pending.isEmpty();
    emit changed();
    const auto results = co_await NodeOutputCatalog::load(pending, store->api(), session,
                                                          m_detail->state().task, stop);
    if (!self || stop.stop_requested() || !store || !store->session() ||
        store->session()->id() != session.id())
        co_return;
    m_catalog.results.insert(results);
    m_loading = false;
    emit changed();
}
