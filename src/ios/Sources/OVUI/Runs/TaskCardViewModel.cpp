/*
 * Presents one board task as a card by looking it up in the store whenever a property is read. The
 * task and its progress are found separately by the same id, so either may be missing, and each
 * getter has a fallback for that. Setters announce inputsChanged for the value written and changed
 * for everything derived from it, while the watched store signals lead to changed alone.
 */
#include "Runs/TaskCardViewModel.h"

#include "Store/AppStore.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TaskCardViewModel::TaskCardViewModel(QObject* parent) : QObject(parent) {}

void TaskCardViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // These four signals cover what the getters read from the store: the task list, the progress,
    // and the managers and workers whose names meta() shows. A getter that reads more store data
    // needs its signal added here.
    m_storeSignals.watch(store,
                         {&AppStore::tasksChanged, &AppStore::taskProgressChanged,
                          &AppStore::managersChanged, &AppStore::workersChanged},
                         this, &TaskCardViewModel::changed);
    emit inputsChanged();
    emit changed();
}

void TaskCardViewModel::setTaskID(const QString& task) {
    if (m_taskID == task)
        return;
    m_taskID = task;
    emit inputsChanged();
    emit changed();
}

void TaskCardViewModel::setSender(const QString& sender) {
    if (m_sender == sender)
        return;
    m_sender = sender;
    emit inputsChanged();
    emit changed();
}

void TaskCardViewModel::setTappable(bool tappable) {
    if (m_tappable == tappable)
        return;
    m_tappable = tappable;
    emit inputsChanged();
    emit changed();
}

// The result points into the store's own list, so use it at once and look it up again after
// anything that may change the tasks. Null means that there is no store or no task with this id.
const BoardTask* TaskCardViewModel::task() const {
    if (!m_store)
        return nullptr;
    const QList<BoardTask>& tasks = m_store->tasks();
    const auto found = std::find_if(tasks.cbegin(), tasks.cend(),
                                    [&](const BoardTask& t) { return t.id == m_taskID; });
    return found == tasks.cend() ? nullptr : &*found;
}

// Progress is keyed by task id and can be missing for a task that is on the board. The pointer is
// as short-lived as the one from task().
const TaskProgress* TaskCardViewModel::progress() const {
    if (!m_store)
        return nullptr;
    const auto found = m_store->taskProgress().constFind(m_taskID);
    return found == m_store->taskProgress().cend() ? nullptr : &*found;
}

bool TaskCardViewModel::found() const {
    return task() != nullptr;
}

QString TaskCardViewModel::title() const {
    const BoardTask* shown = task();
    return shown ? shown->title : QString();
}

QString TaskCardViewModel::meta() const {
    const BoardTask* shown = task();
    if (!shown)
        return {};
    // The raw assignee id stands in when no agent matches it. A task was found, so the store is
    // set and may be dereferenced below.
    QString name = shown->assignee;
    // Managers are searched before workers, and the first match ends the search.
    for (const auto* list : {&m_store->managers(), &m_store->workers()}) {
        const auto agent = std::find_if(list->cbegin(), list->cend(), [&](const Assistant& a) {
            return a.matrixUserID == shown->assignee;
        });
        if (agent != list->cend()) {
            name = agent->name;
            break;
        }
    }
    // With sender "A" and assignee name "B" the line reads "A 派发 · 负责人 B"; without a sender it is
    // just "负责人 B".
    const QString dispatched = m_sender.isEmpty() ? QString() : m_sender + u" 派发 · "_s;
    return dispatched + u"负责人 "_s + name;
}

bool TaskCardViewModel::hasProgress() const {
    return task() && progress();
}

double TaskCardViewModel::completed() const {
    const TaskProgress* known = progress();
    // Zero also stands for unknown progress; hasProgress() tells the two apart.
    return known ? double(known->completed) : 0;
}

double TaskCardViewModel::total() const {
    const TaskProgress* known = progress();
    return known ? double(known->total) : 0;
}

QString TaskCardViewModel::countsText() const {
    const TaskProgress* known = progress();
    if (!known)
        return {};
    // Three of five nodes read "3 / 5 个节点完成".
    return u"%1 / %2 个节点完成"_s.arg(known->completed).arg(known->total);
}

QString TaskCardViewModel::stepText() const {
    const BoardTask* shown = task();
    const TaskProgress* known = progress();
    if (!shown || !known)
        return {};
    const QString step = known->step(shown->status).value_or(QString());
    if (!m_tappable)
        return step;
    // The chip beside it already names the task's own stage.
    const QString prefix = TaskStage::label(shown->status) + u" · "_s;
    // For a stage label "X", the step "X · Y" becomes "Y"; a step without that exact prefix stays
    // whole.
    return step.startsWith(prefix) ? step.mid(prefix.size()) : step;
}

QString TaskCardViewModel::statusLabel() const {
    const BoardTask* shown = task();
    return shown ? TaskStage::label(shown->status) : QString();
}

// Returns a colour name, not a colour value. A task that is not found and the stages without a
// case of their own share "muted".
QString TaskCardViewModel::statusColor() const {
    const BoardTask* shown = task();
    if (!shown)
        return u"muted"_s;
    switch (shown->stage().value()) {
    case TaskStage::Active:
        return u"running"_s;
    case TaskStage::Review:
        return u"waiting"_s;
    case TaskStage::Completed:
        return u"success"_s;
    case TaskStage::Blocked:
        return u"danger"_s;
    default:
        return u"muted"_s;
    }
}

void TaskCardViewModel::openTask() {
    // A card whose task is no longer in the store's list does not navigate.
    if (!m_store || !task())
        return;
    m_store->push(Route::task(m_taskID));
}
