/*
 * Drives a chat screen from opening to everyday use: it loads the room, decides where the timeline
 * should start, pages back through history, jumps to events, sends read receipts and carries out
 * the actions of a row's menu. Plain methods check the state, set flags and hand a coroutine to
 * m_running; the coroutine awaits the store, then writes its result to members and calls notify().
 * Since the screen, the store or the request may be gone after an await, coroutines test a stop
 * token or a QPointer before touching results. The flags m_ready, m_locating, m_following and
 * m_loadingHistory are shared, and they decide whether paging and receipts may run.
 */
#include "Chat/ChatViewModel.h"
#include "Errors/Attempt.h"
#include "Messages/Mentions.h"
#include "Wire/WireNames.h"

#include "Conversation/ConversationRow.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "Tasks/Models.h"
#include "Tasks/Workspace.h"
#include "JSON/APIError.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

//! A stopped task, or a request that reports its own cancellation: neither is a failure.
bool cancelled(const std::stop_token& stop, const std::exception_ptr& error) {
    return stop.stop_requested() || isCancellation(error);
}

} // namespace

// Does nothing once the room is ready, but a call during a pending opening cancels that one and
// starts over. The stop source has to be replaced as well, because a source that was stopped stays
// stopped.
void ChatViewModel::open() {
    if (m_ready || !m_store || m_destination.id.isEmpty())
        return;
    m_opening.request_stop();
    m_opening = std::stop_source();
    m_running.start(prepare());
}

QCoro::Task<> ChatViewModel::prepare() {
    // The token is taken before the first await, so this run stays tied to its own stop source
    // even after open() has put a new one in m_opening.
    const std::stop_token stop = m_opening.get_token();
    QPointer<AppStore> store = m_store;
    const RoomDestination destination = m_destination;
    m_opened = true;
    m_ready = false;
    m_roomError.reset();
    // A provisional position for the first notify(); the loaded or requested position replaces it
    // further down.
    m_readPosition = openingRow();
    notify();
    if (!store->readOnly().contains(destination.id)) {
        Failure failure = co_await attempt(store->loadRoom(destination.id, stop));
        if (stop.stop_requested() || !store)
            co_return;
        // Leaving here keeps m_ready false, so a later open() can try again. A cancellation ends
        // the run without an error text.
        if (failure) {
            if (!cancelled(stop, failure))
                setRoomError(errorDescription(failure));
            co_return;
        }
    }
    // Task context is loaded only when no specific event or mention was asked for. Its failure is
    // discarded, so it can't keep the room from opening.
    if (!destination.event && !destination.mention) {
        co_await attempt(store->loadTaskContext(destination.id, stop));
        if (stop.stop_requested() || !store)
            co_return;
    }
    // Paging back only when what is loaded does not decide it.
    std::optional<ReadPosition> position = loadedReadPosition();
    Failure positionFailure;
    // The second argument receives the value on success, while the returned failure is tested
    // after the stop check below.
    if (!position)
        positionFailure = co_await attempt(store->readPosition(destination, stop), position);
    if (position)
        m_readPosition = *position;
    if (stop.stop_requested() || !store)
        co_return;
    // Failing to find the read position does not stop the opening. The room still becomes ready,
    // but as Unavailable, which makes canAcknowledge() refuse, so nothing is marked read from an
    // unknown place.
    if (positionFailure) {
        if (cancelled(stop, positionFailure))
            co_return;
        m_readPosition = ReadPosition::unavailable();
        m_roomError = QStringLiteral("无法定位上次阅读位置。") + connectionMessage(positionFailure);
    }
    if (const ChatRoom* chat = room(); chat && !chat->missingEditRoots().isEmpty()) {
        Failure editFailure = co_await attempt(store->recoverEdits(destination.id, stop));
        if (stop.stop_requested() || !store)
            co_return;
        if (editFailure && !cancelled(stop, editFailure))
            m_roomError = connectionMessage(editFailure);
    }
    // Both flags are settled before m_ready turns true. Otherwise a notify() could let paging or a
    // receipt start while the timeline is still moving to its place. Only a plain opening at
    // Latest follows the bottom.
    m_locating = destination.event || destination.mention ||
                 m_readPosition.kind != ReadPosition::Kind::Latest;
    m_following = !m_locating;
    m_ready = true;
    updateRows();
    notify();
    if (destination.event) {
        co_await locate(*destination.event);
    } else if (destination.mention) {
        co_await locateMention();
    } else if (m_readPosition.kind == ReadPosition::Kind::Unavailable) {
        m_locating = false;
        if (!m_roomError)
            m_roomError = QStringLiteral("暂时找不到上次阅读位置。");
        notify();
    } else {
        // The target is either the literal "bottom" or the event of the read position. A receipt
        // is attempted only in the first case.
        setScrollTarget(m_readPosition.kind == ReadPosition::Kind::Latest ? QStringLiteral("bottom")
                                                                          : m_readPosition.event);
        if (m_following)
            acknowledge();
    }
}

bool ChatViewModel::canAcknowledge() const {
    const ChatRoom* chat = room();
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive ||
                        (m_store && m_store->sceneActive());
    // A receipt claims that the newest message was seen, so the main timeline must be in front,
    // following the bottom, with no jump or scroll pending and no thread open. It is also refused
    // when the newest event is already the fully read one, or while another receipt is under way.
    return m_visible && m_ready && m_following && !timelineCovered() && !m_searchTarget &&
           !m_scrollTarget && !m_locating &&
           m_readPosition.kind != ReadPosition::Kind::Unavailable && active && !m_thread &&
           inFront() && !m_store->readOnly().contains(m_destination.id) && chat &&
           chat->latestEventID() && chat->fullyRead != chat->latestEventID() && !m_marking;
}

void ChatViewModel::acknowledge() {
    if (!canAcknowledge())
        return;
    // Both dereferences rely on canAcknowledge() having checked the room and its latest event.
    const QString event = *room()->latestEventID();
    // Set before the coroutine starts, so calls made during the request are turned away by
    // canAcknowledge().
    m_marking = event;
    notify();
    m_running.start(markRead(event));
}

QCoro::Task<> ChatViewModel::markRead(QString event) {
    QPointer<ChatViewModel> self = this;
    QPointer<AppStore> store = m_store;
    const QString roomID = m_destination.id;
    const bool failed = bool(co_await attempt(store->markRead(roomID, event)));
    // Not bound to the screen: a screen that went away takes no outcome.
    if (!self)
        co_return;
    m_marking.reset();
    if (failed)
        m_failedRead = event;
    else
        m_failedRead.reset();
    notify();
    const ChatRoom* chat = room();
    // Catches up on messages that arrived during the request. If e5 was being marked and e6 came
    // in, calls for e6 were refused meanwhile; now the latest is e6, not e5, and a new receipt
    // goes out. A failed e5 that is still the latest is not repeated here, which avoids an endless
    // loop.
    if (!chat || chat->latestEventID() != event)
        acknowledge();
}

// Looser than canAcknowledge(): paging back needs neither the bottom of the timeline nor the main
// view, so it also works inside a thread.
bool ChatViewModel::canPageBack() const {
    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive ||
                        (m_store && m_store->sceneActive());
    return m_visible && m_ready && active && !timelineCovered() && !m_locating && !m_searchTarget &&
           !m_scrollTarget && inFront();
}

void ChatViewModel::pageBack(bool retry) {
    const ChatRoom* chat = room();
    if (!canPageBack() || m_loadingHistory || !chat || !chat->previousBatch)
        return;
    const QString cursor = *chat->previousBatch;
    // A cursor that failed is not requested again unless the caller passes retry. After a failure
    // at c1, ordinary calls stop here while the room is still at c1, but pass once it has moved to
    // c2.
    if (!retry && m_failedHistoryCursor == cursor)
        return;
    std::optional<QString> before;
    // The last row is the end where older ones join, so its id bounds the request. With an empty
    // timeline there is no bound.
    if (!m_timeline.rows().isEmpty())
        before = m_timeline.rows().last().id;
    m_loadingHistory = true;
    m_failedHistoryCursor.reset();
    notify();
    m_paging.request_stop();
    m_paging = std::stop_source();
    m_running.start(page(before, cursor));
}

QCoro::Task<> ChatViewModel::page(std::optional<QString> before, QString cursor) {
    const std::stop_token stop = m_paging.get_token();
    QPointer<AppStore> store = m_store;
    // Remembered before the await, so a failure is recorded only if the same screen is still
    // showing.
    const QString screen = key();
    const bool failed =
        bool(co_await attempt(store->loadEarlierRows(m_destination.id, before, m_thread, stop)));
    if (stop.stop_requested() || !store)
        co_return;
    // The list keeps the rows on screen where they are: older rows join at its far end.
    if (failed && key() == screen) {
        // The cursor is read afresh, since the room's position may have changed during the load;
        // this is the value pageBack() will compare with.
        const ChatRoom* chat = room();
        m_failedHistoryCursor = chat ? chat->previousBatch : std::nullopt;
    }
    Q_UNUSED(cursor);
    m_loadingHistory = false;
    notify();
}

void ChatViewModel::jumpTo(const QString& event) {
    m_running.start(locate(event));
}

QCoro::Task<> ChatViewModel::searchJump(QString event) {
    QPointer<ChatViewModel> self = this;
    // Cleared first because this member doubles as the result of locate(): text present afterwards
    // means the jump failed.
    m_roomError.reset();
    updateRows();
    co_await locate(event);
    // A jump that failed leaves its text in the error banner and lets the search open again.
    if (!self)
        co_return;
    if (!m_roomError) {
        // The failed target is recorded only if the search still points at this event, so a newer
        // search target is left alone.
        m_failedSearchTarget.reset();
    } else if (m_searchTarget == event) {
        m_failedSearchTarget = event;
        m_searchTarget.reset();
        updateRows();
        notify();
    }
}

QCoro::Task<> ChatViewModel::locate(QString event) {
    // A newer jump replaces this one: the older outcome is dropped, never shown.
    m_jump.request_stop();
    m_jump = std::stop_source();
    const std::stop_token stop = m_jump.get_token();
    // Numbers each jump so that a finished one can tell whether the loading flag is still its own.
    const quint64 generation = ++m_jumpGeneration;
    QPointer<ChatViewModel> self = this;
    QPointer<AppStore> store = m_store;
    m_locating = true;
    m_following = false;
    // The target is looked up among the rows of the main timeline below, so an open thread has to
    // be left first.
    m_thread.reset();
    updateRows();
    notify();
    const ChatRoom* chat = room();
    // History is fetched only when the event isn't loaded and there is an older batch to ask for.
    if (chat && !chat->events().contains(event) && chat->previousBatch) {
        m_loadingHistory = true;
        m_historyOwner = generation;
        notify();
        Failure failure = co_await attempt(store->olderMessages(m_destination.id, event, {}, stop));
        if (!self || !store)
            co_return;
        // If jump 3 is loading and jump 4 starts loading too, the owner becomes 4 and jump 3 must
        // leave the flag set. If jump 4 needs no history, the owner stays 3 and jump 3 clears the
        // flag itself.
        if (m_historyOwner == generation)
            m_loadingHistory = false;
        if (stop.stop_requested()) {
            notify();
            co_return;
        }
        if (failure) {
            if (!cancelled(stop, failure)) {
                m_roomError = errorDescription(failure);
                m_locating = false;
            }
            notify();
            co_return;
        }
    }
    if (stop.stop_requested())
        co_return;
    // The room is looked up again because the earlier pointer was obtained before the await.
    chat = room();
    const std::optional<QString> canonical = chat ? chat->canonicalID(event) : std::nullopt;
    // One row can stand for several events, so the match is made on its event list and the scroll
    // goes to the row's own id.
    if (canonical)
        for (const ConversationRow& row : conversationRows(*chat, agents()))
            if (row.eventIDs.contains(*canonical)) {
                setScrollTarget(row.id());
                co_return;
            }
    m_locating = false;
    m_roomError = QStringLiteral("原消息已撤回或暂不可读。");
    notify();
}

QCoro::Task<> ChatViewModel::locateMention() {
    const std::optional<QString> user = userID();
    if (!user)
        co_return;
    // Runs under the opening's token, so a new open() ends this search too.
    const std::stop_token stop = m_opening.get_token();
    QPointer<AppStore> store = m_store;
    QSet<QString> tried;
    while (store && !stop.stop_requested()) {
        const ChatRoom* chat = room();
        if (!chat)
            break;
        // Checked before each load, so a mention that is already present costs no request.
        if (const std::optional<QString> mention = chat->latestMention(*user)) {
            co_await locate(*mention);
            co_return;
        }
        // The search ends once the fully read event is loaded, when no older batch exists, or when
        // a cursor comes round again. If loading from c1 leaves the room at c1, the second pass
        // finds it in tried and stops instead of looping.
        if ((chat->fullyRead && chat->events().contains(*chat->fullyRead)) ||
            !chat->previousBatch || tried.contains(*chat->previousBatch))
            break;
        tried.insert(*chat->previousBatch);
        if (!m_loadingHistory) {
            m_loadingHistory = true;
            notify();
            Failure failure =
                co_await attempt(store->olderMessages(m_destination.id, {}, {}, stop));
            if (stop.stop_requested() || !store)
                co_return;
            m_loadingHistory = false;
            if (failure && !cancelled(stop, failure))
                m_roomError = errorDescription(failure);
        }
        if (m_roomError)
            break;
    }
    if (stop.stop_requested() || !store)
        co_return;
    m_locating = false;
    // A more specific error from loading is kept; the general text fills in only when there is
    // none.
    if (!m_roomError)
        m_roomError = QStringLiteral("暂未找到提及你的原消息。");
    notify();
}

std::optional<ChatMessage> ChatViewModel::messageOfRow(const QString& row) const {
    const ChatRoom* chat = room();
    if (!chat)
        return std::nullopt;
    // The timeline's own rows, unless the room changed since they were derived: a second
    // derivation of a long room held as much again.
    const QSet<QString> agentIDs = agents();
    // Null when the cached rows don't match the current room, agents and thread; only then are
    // rows derived. The message is returned as a copy, so it stays usable after the rows are
    // rebuilt.
    const QList<ConversationRow>* cached = m_cache.current(*chat, agentIDs, m_thread);
    const QList<ConversationRow> derived =
        cached ? QList<ConversationRow>() : conversationRows(*chat, agentIDs, m_thread);
    for (const ConversationRow& shown : cached ? *cached : derived)
        if (shown.id() == row)
            return shown.message;
    return std::nullopt;
}

// The ids added here are the strings choose() compares against, so both must change together. An
// unknown row or a missing store gives an empty menu.
QVariantList ChatViewModel::menu(const QString& row) const {
    QVariantList entries;
    const std::optional<ChatMessage> message = messageOfRow(row);
    if (!message || !m_store)
        return entries;
    const auto add = [&](const QString& id, const QString& title, bool destructive = false) {
        entries.append(QVariantMap{{QStringLiteral("id"), id},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("destructive"), destructive}});
    };
    const bool mine = userID() == message->sender;
    const bool posting = m_store->canPost(m_destination.id, wire::event::message);
    const Draft current = draft();
    add(QStringLiteral("copy"), QStringLiteral("复制"));
    // Replying is not offered while the draft is editing a message.
    if (posting && !current.edit)
        add(QStringLiteral("reply"), QStringLiteral("引用回复"));
    if (!m_thread)
        add(QStringLiteral("thread"), QStringLiteral("打开话题"));
    // Only the user's own plain text qualifies: no attachment, answer or team file reference. The
    // draft must also be free to begin an edit, and nothing may be sending in this room.
    const bool editable =
        mine && posting &&
        message->content.value(QStringLiteral("msgtype")).string() == wire::msgtype::text &&
        !messageAttachment(*message) && !message->content.contains(wire::key::answer) &&
        !message->content.contains(TeamFile::contentKey()) &&
        TeamFile::references(*message, m_store->teams()).isEmpty() && current.canBeginEditing() &&
        !m_store->sending(m_destination.id);
    if (editable)
        add(QStringLiteral("edit"), QStringLiteral("编辑"));
    if (mine && m_store->canPost(m_destination.id, wire::event::redaction))
        add(QStringLiteral("retract"), QStringLiteral("撤回"), true);
    const ChatRoom* chat = room();
    if (mine && chat) {
        const bool group = m_store->matrix().usesGroupReadStatus(m_destination.id, assistantRoom());
        // Offered only when there is a reader or a supplementary receipt to show.
        if (!chat->readers(*message, agents(), m_store->humanIDs(), group).isEmpty() ||
            !chat->supplementReceipts(*message).isEmpty())
            add(QStringLiteral("reading"), QStringLiteral("阅读状态"));
    }
    return entries;
}

// The row is resolved again at the moment of choice, so a row that vanished while the menu was
// open does nothing.
void ChatViewModel::choose(const QString& row, const QString& entry) {
    const std::optional<ChatMessage> message = messageOfRow(row);
    if (!message)
        return;
    if (entry == u"copy") {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(message->body);
        emit copied(message->body);
    } else if (entry == u"reply") {
        Draft changed = draft();
        changed.reply = message->id;
        setDraft(changed);
    } else if (entry == u"edit") {
        Draft changed = draft();
        if (const ChatRoom* chat = room(); chat && userID())
            Mentions::beginEditing(changed, *message, *chat, *userID());
        setDraft(changed);
    } else if (entry == u"thread") {
        m_threadOrigin = message->id;
        // A message inside a thread opens that thread, any other becomes the root of its own. For
        // r7 in thread t1, the origin is r7 and the thread t1; for a plain m3, both are m3.
        m_thread = message->threadID().value_or(message->id);
        updateRows();
        setScrollTarget(m_thread);
    } else if (entry == u"retract") {
        // Nothing is sent yet: the message waits here until confirmRetract() or cancelRetract().
        m_retract = message;
        notify();
    } else if (entry == u"reading") {
        m_reading = message;
        notify();
    }
}

void ChatViewModel::cancelRetract() {
    m_retract.reset();
    notify();
    acknowledge();
}

void ChatViewModel::confirmRetract() {
    // Taken out before the request starts, so a second confirmation finds nothing and sends no
    // second redaction.
    const std::optional<ChatMessage> message = m_retract;
    m_retract.reset();
    notify();
    if (message)
        m_running.start(retractMessage(*message));
}

// The message is passed by value because the coroutine outlives the caller's local copy. Sender
// and permission are checked again here, as the session or the rights may have changed since the
// menu was built.
QCoro::Task<> ChatViewModel::retractMessage(ChatMessage message) {
    QPointer<ChatViewModel> self = this;
    QPointer<AppStore> store = m_store;
    if (!store || !store->session() || store->session()->userID() != message.sender ||
        !store->canPost(m_destination.id, wire::event::redaction))
        co_return;
    const Failure failure = co_await attempt(
        store->api().redact(*store->session(), m_destination.id, message.id, newTransactionID()));
    // Only a failure is reported, and only if the screen still exists; success changes no member
    // here.
    if (failure && self)
        setRoomError(failure.description());
}
