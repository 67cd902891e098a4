/*
 * Backs the action bar of a task and its room: it reads the room's archive state, cancels the task
 * and runs room actions after a confirmation. The getters compute what they show from the store
 * and from a few members, so setters, coroutines and store signals end in one shared `changed`
 * signal that makes bindings read again. A room action goes from `request` through `m_pending` to
 * `confirmPending` and `perform`, which reads the archive state again afterwards. Cancelling and
 * room actions share `m_busy`, so one keeps the other out. Each coroutine checks after an await
 * that this object still exists before it touches a member.
 */
#include "Board/TaskActionsViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"

using namespace Qt::StringLiterals;

namespace {

//! Everything the bar shows of one room action: its button and its confirmation alert.
struct ActionTexts {
    QString label;
    QString symbol;
    QString title;
    QString button;
    QString consequence;
};

// Delete leaves the switch and takes the final return, which also gives the function a value on
// every path. With no default case, a compiler can warn when a new action is added without texts.
ActionTexts texts(RoomAction action) {
    switch (action) {
    case RoomAction::Archive:
        return {u"归档"_s, u"archivebox"_s, u"归档房间？"_s, u"确认归档"_s,
                u"归档后所有成员将停止同步，消息与产物仍可查看。"_s};
    case RoomAction::Unarchive:
        return {u"恢复"_s, u"arrow.uturn.backward"_s, u"恢复房间？"_s, u"恢复房间"_s,
                u"恢复后可以继续协作。"_s};
    case RoomAction::Delete:
        break;
    }
    return {u"永久删除"_s, u"trash"_s, u"永久删除房间？"_s, u"永久删除"_s,
            u"该房间的消息和关联任务文件将永久删除，无法恢复。请先保存需要的产物。"_s};
}

} // namespace

TaskActionsViewModel::TaskActionsViewModel(QObject* parent) : QObject(parent) {}

// A `std::stop_source` does not request a stop when it is destroyed, so loads still holding a
// token must be told here.
TaskActionsViewModel::~TaskActionsViewModel() {
    m_loads.request_stop();
}

void TaskActionsViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // The getters read the store afresh on each call, so passing its signals on as `changed` is
    // enough to update the bar.
    m_storeSignals.watch(store,
                         {&AppStore::sessionChanged, &AppStore::profileChanged,
                          &AppStore::teamsChanged, &AppStore::tasksChanged,
                          &AppStore::taskIndexChanged, &AppStore::taskIndexCompleteChanged,
                          &AppStore::readOnlyChanged},
                         this, &TaskActionsViewModel::changed);
    emit inputsChanged();
    roomChanged();
}

void TaskActionsViewModel::setRoom(const QString& room) {
    if (m_room == room)
        return;
    m_room = room;
    emit inputsChanged();
    roomChanged();
}

void TaskActionsViewModel::roomChanged() {
    // A new room's state replaces the old one's; a load still running for the old room is void.
    m_loads.request_stop();
    // A requested stop cannot be taken back, so the next load needs a fresh source; with the old
    // one its token would be stopped from the start.
    m_loads = std::stop_source();
    m_status.reset();
    m_failure.reset();
    emit changed();
    load();
}

void TaskActionsViewModel::setName(const QString& value) {
    setInput(m_name, value);
}

void TaskActionsViewModel::setTaskKey(const QString& value) {
    setInput(m_taskKey, value);
}

void TaskActionsViewModel::setMain(bool value) {
    setInput(m_main, value);
}

void TaskActionsViewModel::setSource(const QString& value) {
    setInput(m_source, value);
}

void TaskActionsViewModel::setOriginEvent(const QString& value) {
    setInput(m_originEvent, value);
}

// Emits `changed` alone, unlike the inputs that go through `setInput`, because the reason is no
// input of the bar and its property notifies by `changed`.
void TaskActionsViewModel::setReason(const QString& reason) {
    if (m_reason == reason)
        return;
    m_reason = reason;
    emit changed();
}

// Searches the store's tasks on each call and returns a copy of the first match, so the bar
// follows the store without keeping a task of its own. A returned task also proves that `m_store`
// was not null, which callers rely on.
std::optional<BoardTask> TaskActionsViewModel::task() const {
    if (!m_store || m_taskKey.isEmpty())
        return std::nullopt;
    for (const BoardTask& task : m_store->tasks())
        if (task.id == m_taskKey)
            return task;
    return std::nullopt;
}

bool TaskActionsViewModel::allowed() const {
    const std::optional<BoardTask> shown = task();
    if (!shown || !m_store->profile() || !m_store->session())
        return false;
    // An accepted request leaves a result without the failed flag and blocks a second one; after a
    // failure the task may be cancelled again.
    if (m_result && !m_failed)
        return false;
    if (m_store->readOnly().contains(shown->roomID.value_or(QString())))
        return false;
    return shown->mayCancel(*m_store->profile(), m_store->session()->userID(), m_store->teams(),
                            m_main);
}

// Shows the text of the last request until the store reports the task as cancelled, then replaces
// it with how far the cancellation has settled. A failed request keeps its error text whatever the
// stage.
std::optional<QString> TaskActionsViewModel::cancellationStatus() const {
    const std::optional<BoardTask> shown = task();
    if (!shown || !m_result || m_failed || shown->stage() != TaskStage::Cancelled)
        return m_result;
    const QString settled = u"已确认任务状态为已取消，已完成的结果仍保留。"_s;
    if (!m_main)
        return settled;
    // Asked before counting, since a count over an incomplete index could miss nodes. With a
    // complete index and 2 unsettled executions the text names 2 nodes; with 0 it falls through to
    // the settled text.
    if (!m_store->taskIndexComplete())
        return u"主任务已取消，执行节点状态尚未全部同步。"_s;
    const qsizetype open = shown->unsettledExecutions(m_store->taskIndex()).size();
    if (open > 0)
        return u"主任务已取消，仍有 "_s + QString::number(open) + u" 个节点等待同步。"_s;
    return settled;
}

// Offers nothing until a status has been loaded. An archived room with both permissions gives
// Unarchive, then Delete; the same permissions on a room not archived give Archive alone, so
// deleting takes archiving first.
QList<RoomAction> TaskActionsViewModel::roomActions() const {
    QList<RoomAction> actions;
    if (!m_status || !m_status->is_task_room)
        return actions;
    if (m_status->can_archive)
        actions.append(m_status->archived ? RoomAction::Unarchive : RoomAction::Archive);
    if (m_status->archived && m_status->can_delete)
        actions.append(RoomAction::Delete);
    return actions;
}

QList<RoomActionEntry> TaskActionsViewModel::roomActionList() const {
    QList<RoomActionEntry> list;
    for (const RoomAction action : roomActions())
        list.append({.action = int(action),
                     .label = texts(action).label,
                     .symbol = texts(action).symbol,
                     .destructive = action == RoomAction::Delete});
    return list;
}

// Also the guard of `openTaskRoom`, which uses `m_store` unchecked once this returns true.
bool TaskActionsViewModel::showTaskRoom() const {
    return !m_room.isEmpty() && m_store && !m_store->readOnly().contains(m_room);
}

QString TaskActionsViewModel::sourceLabel() const {
    return m_originEvent.isEmpty() ? u"进入来源会话"_s : u"进入来源会话并定位来源消息"_s;
}

QString TaskActionsViewModel::cancelMessage() const {
    return m_name + u"\n已完成的结果会保留。"_s;
}

QString TaskActionsViewModel::pendingTitle() const {
    return m_pending ? texts(*m_pending).title : QString();
}

QString TaskActionsViewModel::pendingButton() const {
    return m_pending ? texts(*m_pending).button : QString();
}

QString TaskActionsViewModel::pendingMessage() const {
    return m_pending ? confirmationMessage(*m_pending) : QString();
}

QString TaskActionsViewModel::confirmationMessage(RoomAction action) const {
    return m_name + u'\n' + m_room + u'\n' + texts(action).consequence;
}

void TaskActionsViewModel::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void TaskActionsViewModel::load() {
    m_running.start(loadState());
}

// Returns without touching the state when room, store or session is missing. `perform` awaits this
// directly, while `load` starts it and returns.
QCoro::Task<> TaskActionsViewModel::loadState() {
    if (m_room.isEmpty() || !m_store || !m_store->session())
        co_return;
    QPointer<TaskActionsViewModel> self(this);
    QPointer<AppStore> store = m_store;
    // Session, room and stop token are copied before the await, because the members may belong to
    // another room or account when the reply arrives.
    const AccountSession session = *m_store->session();
    const QString room = m_room;
    const std::stop_token stop = m_loads.get_token();
    std::optional<RoomArchiveStatus> reply;
    Failure failure = co_await attempt(store->api().archiveStatus(session, room, stop), reply);
    // `self` comes first: the object may have been destroyed during the await. A stopped token
    // means the room or store was changed, so the reply must not overwrite the new state.
    if (!self || !store || stop.stop_requested())
        co_return;
    if (failure) {
        m_status.reset();
        m_failure = errorDescription(failure);
        emit changed();
        co_return;
    }
    if (!store->session() || store->session()->id() != session.id())
        co_return;
    m_status = reply;
    m_failure.reset();
    if (reply->archived) {
        // The store takes the whole set, so the room is added to a copy of the current one and the
        // other read-only rooms stay in it.
        QSet<QString> readOnly = store->readOnly();
        readOnly.insert(room);
        store->setReadOnly(std::move(readOnly));
    }
    // Still needed after `setReadOnly`, which runs for archived rooms alone; `m_status` has
    // changed in either case.
    emit changed();
}

void TaskActionsViewModel::cancel() {
    m_running.start(cancelTask());
}

// Does nothing unless the task is found, cancelling is allowed and no other action runs. The error
// or acceptance text ends up in `m_result`, with `m_failed` telling the two apart.
QCoro::Task<> TaskActionsViewModel::cancelTask() {
    const std::optional<BoardTask> shown = task();
    if (!shown || !m_store->session() || !allowed() || m_busy)
        co_return;
    QPointer<TaskActionsViewModel> self(this);
    QPointer<AppStore> store = m_store;
    const AccountSession session = *m_store->session();
    // Set directly and not through `setBusy`, so that the flag and the cleared result reach the
    // bar with one signal. Being set before the await, it turns away a second tap.
    m_busy = true;
    m_failed = false;
    m_result.reset();
    emit changed();
    std::optional<JSONObject> reply;
    Failure failure =
        co_await attempt(store->api().cancel(session, *shown, m_main, m_reason), reply);
    if (!self)
        co_return;
    // Whatever came back for another session, reply or error, is not this person's to see.
    if (!store || !store->session() || store->session()->id() != session.id()) {
        setBusy(false);
        co_return;
    }
    if (failure) {
        // Both fields are set before `setBusy`, whose signal announces them together with the end
        // of the busy state.
        m_failed = true;
        m_result = errorDescription(failure);
        setBusy(false);
        co_return;
    }
    m_result = reply->value(u"projection"_s).string() == u"pending"_s
                   ? u"取消已受理，仍在同步执行状态。"_s
                   : u"请求已受理，以刷新后的任务和执行状态为准。"_s;
    // Shows the acceptance text while the refresh still runs; the bar stays busy until that ends.
    emit changed();
    co_await store->refresh();
    // The refresh was another suspension, so the object may be gone by now although it was checked
    // above.
    if (self)
        setBusy(false);
}

void TaskActionsViewModel::openTaskRoom() {
    if (showTaskRoom())
        m_store->openRoom(m_room, m_name);
}

void TaskActionsViewModel::openSource() {
    if (!m_store || m_source.isEmpty())
        return;
    // Drops the five characters of the prefix: "room:abc" opens "abc", and "abc" is taken as it
    // is.
    const QString room = m_source.startsWith(u"room:"_s) ? m_source.mid(5) : m_source;
    m_store->openRoom(room, std::nullopt,
                      m_originEvent.isEmpty() ? std::nullopt : std::optional(m_originEvent));
}

// Accepts an action only while `roomActions` offers it; other numbers leave the pending action as
// it was.
void TaskActionsViewModel::request(int action) {
    for (const RoomAction offered : roomActions())
        if (int(offered) == action) {
            m_pending = offered;
            emit changed();
        }
}

void TaskActionsViewModel::clearPending() {
    if (!m_pending)
        return;
    m_pending.reset();
    emit changed();
}

void TaskActionsViewModel::confirmPending() {
    // Copied first, because `clearPending` empties the member. Clearing before the start also
    // means that a second confirmation finds nothing to run.
    const std::optional<RoomAction> action = m_pending;
    clearPending();
    if (action)
        m_running.start(perform(*action));
}

// Changes the room through the store and stays busy through the reload that follows, so the
// buttons are not released on the old archive state. It returns at once while a cancellation or
// another room action runs.
QCoro::Task<> TaskActionsViewModel::perform(RoomAction action) {
    if (m_room.isEmpty() || !m_store || m_busy)
        co_return;
    QPointer<TaskActionsViewModel> self(this);
    QPointer<AppStore> store = m_store;
    setBusy(true);
    Failure failure = co_await attempt(store->mutate(m_room, m_name, action));
    if (!self)
        co_return;
    if (failure) {
        // Kept in `m_failure`, apart from the cancellation's `m_result`; the next successful load
        // of the archive state clears it.
        m_failure = errorDescription(failure);
        setBusy(false);
        co_return;
    }
    // A deleted room has no state left to read; the store has closed its screens.
    if (action != RoomAction::Delete && store)
        co_await loadState();
    if (self)
        setBusy(false);
}
