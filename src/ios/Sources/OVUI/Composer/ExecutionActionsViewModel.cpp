/*
 * Answers what the timeline row of the chat's selected run may show, and sends its stop. Nothing
 * is cached: the getters ask the chat for the run and the store for its state again, so the two
 * signal watches only have to announce `changed`. Without a chat the store is null and there is no
 * run, which hides both the note and the button. The static functions hold the rules without an
 * instance, so other controls can apply the same ones.
 */
#include "Composer/ExecutionActionsViewModel.h"

#include "Chat/ChatViewModel.h"
#include "Conversation/Execution.h"
#include "Store/AppStore.h"
#include "Wire/WireNames.h"

ExecutionActionsViewModel::ExecutionActionsViewModel(QObject* parent) : QObject(parent) {}

void ExecutionActionsViewModel::setChat(ChatViewModel* chat) {
    if (m_chat == chat)
        return;
    m_chat = chat;
    // The addressed run follows this screen's own draft, not every screen's.
    m_chatSignals.watch(chat, {&ChatViewModel::screenChanged, &ChatViewModel::draftChanged}, this,
                        &ExecutionActionsViewModel::changed);
    // `store()` reads `m_chat`, so this watch has to come after the assignment above.
    m_storeSignals.watch(store(),
                         {&AppStore::matrixChanged, &AppStore::sessionChanged,
                          &AppStore::managersChanged, &AppStore::workersChanged,
                          &AppStore::sendingRoomsChanged, &AppStore::pendingStopsChanged,
                          &AppStore::readOnlyChanged},
                         this, &ExecutionActionsViewModel::changed);
    emit chatChanged();
    emit changed();
}

AppStore* ExecutionActionsViewModel::store() const {
    return m_chat ? m_chat->store() : nullptr;
}

std::optional<Execution> ExecutionActionsViewModel::execution() const {
    return m_chat ? m_chat->selectedRun() : std::nullopt;
}

bool ExecutionActionsViewModel::noteVisible() const {
    const std::optional<Execution> selected = execution();
    // A run exists only with a chat, so testing `selected` first keeps the dereferences behind it
    // valid.
    return selected && !m_chat->thread() &&
           store()->stopRequest(*selected, m_chat->roomID()) == StopRequest::Rejected;
}

bool ExecutionActionsViewModel::stopVisible() const {
    const std::optional<Execution> selected = execution();
    return selected && stopOffered(*store(), *selected, m_chat->roomID());
}

bool ExecutionActionsViewModel::stopEnabled() const {
    // This looks at the room alone and not at the run, so `stop()` checks `stopVisible()` as well.
    return store() && !store()->sending(m_chat->roomID());
}

void ExecutionActionsViewModel::stop() {
    const std::optional<Execution> selected = execution();
    if (selected && stopVisible() && stopEnabled())
        requestStop(*store(), *selected, m_chat->roomID(), m_running);
}

QString ExecutionActionsViewModel::controlEvent(const Execution& execution) {
    return execution.group ? wire::event::groupControl : wire::event::message;
}

bool ExecutionActionsViewModel::stopOffered(const AppStore& store, const Execution& execution,
                                            const QString& room) {
    // A rejected stop is offered again; only a waiting one hides the button.
    return store.stopRequest(execution, room) != StopRequest::Waiting && execution.stop &&
           store.canPost(room, controlEvent(execution));
}

void ExecutionActionsViewModel::requestStop(AppStore& store, const Execution& execution,
                                            const QString& room, RunningTasks& tasks) {
    tasks.start(store.control(execution, room, true, QStringLiteral("停止当前执行"),
                              newTransactionID(), {}, {}));
}
