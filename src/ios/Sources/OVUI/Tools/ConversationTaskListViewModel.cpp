/*
 * Supplies the IDs of a room's board tasks and the placeholder and refresh state around them.
 * Nothing is cached: watched store signals and input changes run `update`, which clears the room's
 * unread mark and emits `changed`, and the getters then read the store again.
 */
#include "Tools/ConversationTaskListViewModel.h"

#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

void ConversationTaskListViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::tasksChanged, &AppStore::conversationTasksChanged,
                          &AppStore::boardErrorChanged, &AppStore::loadingChanged},
                         this, &ConversationTaskListViewModel::update);
    update();
}

void ConversationTaskListViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    update();
}

void ConversationTaskListViewModel::update() {
    // If clearing raises a watched signal, `update` runs again, and the unread test keeps that
    // round from clearing once more.
    if (m_store && !m_roomID.isEmpty() && m_store->conversationTasks().unread().contains(m_roomID))
        m_store->clearTaskChanges(m_roomID);
    emit changed();
}

QStringList ConversationTaskListViewModel::tasks() const {
    QStringList ids;
    if (!m_store)
        return ids;
    for (const BoardTask& task : m_store->conversationTasks().list(m_store->tasks(), m_roomID))
        ids.append(task.id);
    return ids;
}

QString ConversationTaskListViewModel::boardError() const {
    return m_store ? m_store->boardErrorText() : QString();
}

QString ConversationTaskListViewModel::placeholder() const {
    // A board error also gives "none", so the error is not joined by a claim that the list is
    // empty.
    if (!m_store || !tasks().isEmpty() || m_store->boardError())
        return u"none"_s;
    return m_store->loading() ? u"loading"_s : u"empty"_s;
}

void ConversationTaskListViewModel::refresh() {
    if (!m_refreshing)
        m_running.start(runRefresh());
}

QCoro::Task<> ConversationTaskListViewModel::runRefresh() {
    QPointer<ConversationTaskListViewModel> self(this);
    QPointer<AppStore> store = m_store;
    if (!store)
        co_return;
    // The coroutine runs at once up to its first wait, so the flag is set before `refresh` returns
    // and a second pull is ignored.
    m_refreshing = true;
    emit changed();
    co_await store->refresh();
    // This object may be destroyed during the wait, so `self` is tested before any member is
    // touched.
    if (!self)
        co_return;
    m_refreshing = false;
    emit changed();
}
