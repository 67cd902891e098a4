/*
 * Pages a room's history backwards from the server and folds the result into the Matrix state in
 * one step. olderMessages gathers the pages in a local list, and foldHistory prepends them only if
 * the room still begins at the token where paging started. loadTaskContext and loadEarlierRows
 * drive it with a condition that decides whether another page is needed. clearMessageCache drops
 * the in-memory state and renews the sync before it awaits the cache's deletion.
 */
#include "Conversation/ConversationRow.h"
#include "Store/AppStore.h"

#include <algorithm>

namespace {

//! Paging under a condition stops after this many requests.
constexpr qsizetype kConditionPages = 8;

// State events are passed over, so one with the wanted id does not end the paging.
bool holdsMessage(const QList<MatrixEvent>& chunk, const QString& id) {
    return std::any_of(chunk.begin(), chunk.end(), [&](const MatrixEvent& event) {
        return !event.state_key && event.event_id == id;
    });
}

} // namespace

// Holds while the room's history still begins at start. Once previousBatch has moved, pages
// fetched from start no longer join on to the room's first event.
bool AppStore::pageable(const AccountSession& session, const QString& room,
                        const QString& start) const {
    const auto found = m_matrix.rooms.constFind(room);
    return isCurrent(session.id()) && allowsRoom(room) && found != m_matrix.rooms.constEnd() &&
           found->previousBatch == start && !found->encrypted;
}

void AppStore::foldHistory(const AccountSession& session, const QString& room, const QString& start,
                           const std::optional<QString>& end, const QList<MatrixEvent>& events) {
    // An end equal to start means no page arrived, as when the first request fails. A null end
    // differs from start, so reaching the beginning of the history is still folded.
    if (end == start || !pageable(session, room, start))
        return;
    changeMatrix(
        [&](MatrixState& matrix) { matrix.rooms.find(room)->prepend(events, end, start); });
    scheduleHistory(room);
}

QCoro::Task<bool> AppStore::olderMessages(QString room, std::optional<QString> until,
                                          HistoryCondition condition, std::stop_token stop) {
    // Without a target id the result is true whatever was fetched; with one, the event must be in
    // the room.
    auto loaded = [&] {
        return !until || m_matrix.rooms.value(room, ChatRoom(room)).events().contains(*until);
    };
    const auto found = m_matrix.rooms.constFind(room);
    if (!m_session || found == m_matrix.rooms.constEnd() || !found->previousBatch)
        co_return loaded();
    const AccountSession session = *m_session;
    const QString start = *found->previousBatch;
    std::optional<QString> cursor = start;
    QSet<QString> requested;
    QList<MatrixEvent> gathered;
    std::exception_ptr failure;
    try {
        for (;;) {
            if (stop.stop_requested())
                throw TransportError::cancelled();
            if (!pageable(session, room, start))
                break;
            if (condition) {
                // After eight requests the ninth pass stops here, before the condition is asked.
                if (requested.size() >= kConditionPages)
                    break;
                // The live room stays unchanged until the fold, so the condition judges a copy
                // with the gathered pages in front.
                ChatRoom copy = *m_matrix.rooms.constFind(room);
                if (!gathered.isEmpty())
                    copy.prepend(gathered, cursor, start);
                if (!condition(copy))
                    break;
            }
            // The gathered pages are not in the live room yet; this catches a target that got
            // there another way during a wait.
            if (until && m_matrix.rooms.constFind(room)->events().contains(*until))
                break;
            requested.insert(*cursor);
            const MessagePage page = co_await m_api->messages(session, room, *cursor, stop);
            const QList<MatrixEvent> chunk = page.chunk.value_or(QList<MatrixEvent>());
            gathered += chunk;
            std::optional<QString> next = page.end;
            // An empty page or a token already requested ends the paging; otherwise a repeated
            // token would loop forever.
            if (chunk.isEmpty() || (next && requested.contains(*next)))
                next.reset();
            const bool done = !condition && (!until || holdsMessage(chunk, *until));
            cursor = next;
            if (done || !cursor)
                break;
            if (stop.stop_requested())
                throw TransportError::cancelled();
        }
    } catch (...) {
        // Kept for later so that earlier pages survive: if the third request fails, the first two
        // are folded and the cursor still names the third, ready for a retry.
        failure = std::current_exception();
    }
    if (!stop.stop_requested())
        foldHistory(session, room, start, cursor, gathered);
    if (failure)
        std::rethrow_exception(failure);
    co_return loaded();
}

QCoro::Task<> AppStore::loadTaskContext(QString room, std::stop_token stop) {
    const bool taskRoom = std::any_of(m_tasks.begin(), m_tasks.end(),
                                      [&](const BoardTask& task) { return task.roomID == room; });
    if (!taskRoom || m_readOnly.contains(room))
        co_return;
    const QSet<QString> agents = agentIDs();
    auto onlyRuns = [this, room, agents](const ChatRoom& candidate) {
        if (m_readOnly.contains(room))
            return false;
        // all_of is true for an empty list, so a room without rows also asks for another page.
        const QList<ConversationRow> rows = conversationRows(candidate, agents);
        return std::all_of(rows.begin(), rows.end(), [](const ConversationRow& row) {
            return row.process || row.message.execution();
        });
    };
    co_await olderMessages(room, std::nullopt, onlyRuns, stop);
}

QCoro::Task<> AppStore::loadEarlierRows(QString room, std::optional<QString> before,
                                        std::optional<QString> thread, std::stop_token stop) {
    const QSet<QString> agents = agentIDs();
    // A page may add no row in front, so paging goes on until the first row's id changes. With no
    // rows, it goes on only if the caller had none either.
    auto stillFirst = [before, thread, agents](const ChatRoom& candidate) {
        const QList<ConversationRow> rows = conversationRows(candidate, agents, thread);
        if (rows.isEmpty())
            return !before;
        return before && rows.first().id() == *before;
    };
    co_await olderMessages(room, std::nullopt, stillFirst, stop);
}

QCoro::Task<> AppStore::clearMessageCache() {
    cancelHistoryWrites();
    m_executionSnapshot.reset();
    setMatrix(MatrixState());
    // The restarted sync reads the cache only after its first reply, so behind this deletion.
    renewSyncRetry();
    if (m_messageCache)
        co_await m_messageCache->clear();
}
