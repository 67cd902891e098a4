/*
 * Lists the files of one room from a private copy of the synced room plus older history pages
 * requested from the server. Store signals, a new store and a new room ID all lead to
 * `storeChanged`, which renews the copy and restarts paging when the history token differs.
 * Fetched pages are kept apart from the copy and joined by `replayed` on each read, so new
 * messages can arrive without losing older pages.
 */
#include "Tools/ConversationFilesViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"
#include "Store/LoginIssue.h"
#include "Tasks/Delivery.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

ConversationFilesViewModel::ConversationFilesViewModel(QObject* parent) : QObject(parent) {}

ConversationFilesViewModel::~ConversationFilesViewModel() {
    m_run.request_stop();
}

void ConversationFilesViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::matrixChanged, &AppStore::managersChanged,
                          &AppStore::workersChanged, &AppStore::teamsChanged},
                         this, &ConversationFilesViewModel::storeChanged);
    storeChanged();
}

void ConversationFilesViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    storeChanged();
}

void ConversationFilesViewModel::storeChanged() {
    const ChatRoom* synced = nullptr;
    if (m_store) {
        const auto found = m_store->matrix().rooms.constFind(m_roomID);
        // An encrypted room counts as absent, so its list is empty just as for an unknown room ID.
        if (found != m_store->matrix().rooms.constEnd() && !found->encrypted)
            synced = &*found;
    }
    if (!synced) {
        m_run.request_stop();
        m_room.reset();
        m_identity.reset();
        emit changed();
        return;
    }
    // A room without older history gets a newline as its identity, so gaining or losing the token
    // also counts as a change.
    const std::optional<QString> identity = synced->previousBatch.value_or(u"\n"_s);
    const bool fresh = !m_room || identity != m_identity;
    // New messages of the synced room show at once; its older pages stay while its history
    // token does.
    m_room = *synced;
    if (fresh) {
        m_identity = identity;
        restart();
        return;
    }
    emit changed();
}

void ConversationFilesViewModel::restart() {
    m_pages.clear();
    m_error.reset();
    m_loading = false;
    // Zero marks the automatic first run, which `page` ends early once enough events are present.
    m_request = 0;
    start();
}

void ConversationFilesViewModel::more() {
    ++m_request;
    start();
}

void ConversationFilesViewModel::start() {
    m_run.request_stop();
    // A stopped source stays stopped, so each run needs its own; the earlier run still holds the
    // old token and leaves by it.
    m_run = std::stop_source();
    emit changed();
    m_running.start(page(m_run.get_token()));
}

// Pages must stay in fetch order, because each is prepended with the token the copy holds at that
// point.
ChatRoom ConversationFilesViewModel::replayed() const {
    ChatRoom copy = *m_room;
    for (const MessagePage& page : m_pages) {
        if (!copy.previousBatch)
            break;
        copy.prepend(page, *copy.previousBatch);
    }
    return copy;
}

QCoro::Task<> ConversationFilesViewModel::page(std::stop_token stop) {
    if (!m_store || !m_store->session() || !m_room)
        co_return;
    const AccountSession session = *m_store->session();
    m_loading = true;
    m_error.reset();
    emit changed();
    ChatRoom copy = replayed();
    for (int count = 1;; ++count) {
        // The first run stops at 200 events: from 150, with pages adding 30 each, it fetches two.
        // `more` raises m_request, which lifts this limit.
        if (!copy.previousBatch || (m_request == 0 && copy.events().size() > 199))
            break;
        const QString token = *copy.previousBatch;
        std::optional<MessagePage> page;
        Failure failure =
            co_await attempt(m_store->api().messages(session, copy.id, token, stop), page);
        // A run replaced by a newer one leaves everything, `loading` included, to that run.
        if (stop.stop_requested())
            co_return;
        if (failure) {
            m_error = connectionMessage(failure);
            break;
        }
        // The account may have changed during the wait, and a page fetched for the earlier one
        // must not join this list.
        if (!m_store->session() || m_store->session()->id() != session.id())
            break;
        copy.prepend(*page, token);
        m_pages.append(*page);
        emit changed();
        // One run fetches at most four pages; going further back takes another call to `more`.
        if (count == 4)
            break;
    }
    m_loading = false;
    emit changed();
}

QList<ListedFile> ConversationFilesViewModel::files() const {
    if (!m_room || !m_store)
        return {};
    return conversationFiles(replayed(), m_store->agentIDs(), m_store->teams());
}

// The first match wins, so the person's own message shows as theirs even when it is a delivery;
// the raw sender ID is the last resort.
QString ConversationFilesViewModel::origin(const ChatMessage& message) const {
    QString sender;
    if (m_store && m_store->session() && message.sender == m_store->session()->userID())
        sender = u"我"_s;
    else if (messageDelivery(message))
        sender = u"任务交付"_s;
    else if (m_room && !m_room->members.value(message.sender).isEmpty())
        sender = m_room->members.value(message.sender);
    else
        sender = message.sender;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(message.timestamp);
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_store ? m_store->clock().now() : 0).date();
    const QLocale locale;
    const QString when = time.date() == today ? locale.toString(time.time(), QLocale::ShortFormat)
                                              : locale.toString(time, QLocale::ShortFormat);
    return sender + u" · "_s + when;
}

QList<OriginFile> ConversationFilesViewModel::rows() const {
    QList<OriginFile> rows;
    for (const ListedFile& listed : files())
        rows.append({.file = listed.file, .origin = origin(listed.message)});
    return rows;
}

// Remaining history is tested before emptiness, so a room with no files yet offers "more" or
// "retry", and "empty" appears only once no token is left.
QString ConversationFilesViewModel::end() const {
    if (m_loading)
        return u"loading"_s;
    if (m_room && replayed().previousBatch)
        return m_error ? u"retry"_s : u"more"_s;
    return m_room && files().isEmpty() ? u"empty"_s : u"none"_s;
}
