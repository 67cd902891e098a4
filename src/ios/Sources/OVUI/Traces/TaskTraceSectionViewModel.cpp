/*
 * Runs at most one trace fetch at a time. act() opens a request in the load state and starts
 * load(), which awaits the controller, builds the report and gives it, or the exception, back to
 * that state under the request's id. A stop token ties each fetch to the stop source current at
 * its start, so collapse() and the destructor can make a late result be dropped.
 */
#include "Traces/TaskTraceSectionViewModel.h"

#include "Store/AppStore.h"
#include "Traces/TaskTracePanelViewModel.h"

using namespace Qt::StringLiterals;

TaskTraceSectionViewModel::TaskTraceSectionViewModel(QObject* parent) : QObject(parent) {}

TaskTraceSectionViewModel::~TaskTraceSectionViewModel() {
    m_fetch.request_stop();
}

void TaskTraceSectionViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    emit inputsChanged();
}

void TaskTraceSectionViewModel::setTask(const QString& task) {
    if (m_task == task)
        return;
    m_task = task;
    emit inputsChanged();
}

void TaskTraceSectionViewModel::setMain(bool main) {
    if (m_main == main)
        return;
    m_main = main;
    emit inputsChanged();
}

QString TaskTraceSectionViewModel::actionTitle() const {
    if (m_state.request)
        return m_state.report ? u"正在刷新…"_s : u"正在读取…"_s;
    if (m_state.error)
        return u"重试 Trace"_s;
    return m_state.report ? u"刷新 Trace"_s : u"查看 Trace"_s;
}

QVariant TaskTraceSectionViewModel::report() const {
    return m_state.report ? QVariant::fromValue(*m_state.report) : QVariant();
}

void TaskTraceSectionViewModel::act() {
    if (m_state.request)
        return;
    m_state.begin();
    emit changed();
    m_running.start(load(*m_state.request));
}

void TaskTraceSectionViewModel::collapse() {
    m_fetch.request_stop();
    // A stop source stays stopped for good, so the next fetch needs a new one; the abandoned
    // coroutine still holds the old token.
    m_fetch = std::stop_source();
    m_state = {};
    emit changed();
}

QCoro::Task<> TaskTraceSectionViewModel::load(QUuid request) {
    if (!m_store || !m_store->session())
        co_return;
    std::optional<BoardTask> task;
    for (const BoardTask& known : m_store->tasks())
        if (known.id == m_task)
            task = known;
    // Guards against destruction during the await; nothing after it may touch a member before this
    // pointer is checked.
    QPointer<TaskTraceSectionViewModel> self(this);
    const std::stop_token stop = m_fetch.get_token();
    TaskTraceLoad::Outcome outcome = std::exception_ptr();
    try {
        // Thrown inside the try, so an unknown task becomes an outcome like a failed call.
        if (!task)
            throw APIError::http(404, u"task not found"_s);
        const JSONValue document =
            co_await m_store->api().taskTraces(*m_store->session(), *task, m_main, stop);
        outcome = TaskTraceReport(document, task->taskID, task->teamID, task->projectID);
    } catch (...) {
        outcome = std::current_exception();
    }
    if (!self || stop.stop_requested())
        co_return;
    m_state.finish(outcome, request);
    emit changed();
}
