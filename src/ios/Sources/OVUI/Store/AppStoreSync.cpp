/*
 * Keeps the store up to date with a loop of sync requests. syncContinuously() repeats syncPass(),
 * which fetches the changes since m_matrix.nextBatch, reads cached history on the first sync and
 * hands both to applySync(). That one updates the rooms, then the caches, deliveries, queues and
 * path that depend on them. Failures lead to a wait and another pass, except an unauthorized one,
 * which expires the session. After each suspension the stop token must be tested before any member
 * is touched.
 */
#include "Store/AppStore.h"

#include "Conversation/Execution.h"
#include "Store/CachedHistory.h"
#include "JSON/OffThread.h"

#include <chrono>

namespace {

// In seconds. The waits after failures in a row are 1, 2, 4, 8, 16 and then 30, as 32 is capped.
constexpr int kLongestBackoff = 30;

std::optional<int> rateLimitSeconds(const std::exception_ptr& error) {
    const auto limit = errorAs<APIClient::RateLimit>(error);
    return limit ? std::optional(limit->seconds) : std::nullopt;
}

bool isUnauthorized(const std::exception_ptr& error) {
    const auto api = errorAs<APIError>(error);
    return api && api->isUnauthorized();
}

} // namespace

QCoro::Task<> AppStore::syncContinuously(AccountSession session, std::stop_token stop) {
    // Remembered for the whole loop: once m_syncRetry changes, replyCurrent() turns this loop's
    // next reply away and the loop ends.
    const QUuid retry = m_syncRetry;
    int backoff = 1;
    try {
        // The stop is tested before each pass: a stopped loop may outlive its store.
        while (!stop.stop_requested()) {
            if (co_await syncPass(session, retry, stop, backoff) == PassEnd::Stop)
                break;
        }
    } catch (...) {
        // A loop task has no one to report to; an unexpected failure only ends it.
    }
}

bool AppStore::replyCurrent(const AccountSession& session, const QUuid& retry,
                            const std::stop_token& stop) const {
    return !stop.stop_requested() && isCurrent(session.id()) && m_syncRetry == retry;
}

// Runs one request and tells the loop whether to go on. The backoff belongs to the loop, so it
// grows over several failed passes and returns to 1 after a success.
QCoro::Task<AppStore::PassEnd> AppStore::syncPass(const AccountSession& session, const QUuid& retry,
                                                  std::stop_token stop, int& backoff) {
    if (stop.stop_requested() || !isCurrent(session.id()))
        co_return PassEnd::Stop;
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block.
    std::exception_ptr failure;
    try {
        if (m_syncLimitedUntil && *m_syncLimitedUntil > m_clock->now()) {
            // Waits only for the time left, then returns to the loop so that the stop, the session
            // and the limit are all tested anew.
            co_await m_clock->sleep(std::chrono::milliseconds(*m_syncLimitedUntil - m_clock->now()),
                                    stop);
            co_return PassEnd::Continue;
        }
        if (m_syncLimitedUntil)
            setSyncLimitedUntil(std::nullopt);
        // Copied before the request; an empty token marks a first sync, which also decides whether
        // the cache is read.
        const std::optional<QString> since = m_matrix.nextBatch;
        SyncResponse reply =
            co_await m_api->syncUpdates(session, since, !m_syncError.has_value(), stop);
        // The stop first: a stopped loop may outlive its store.
        if (stop.stop_requested() || !replyCurrent(session, retry, stop))
            co_return PassEnd::Stop;
        QHash<QString, CachedHistory> cached;
        const bool firstSync = !since && m_messageCache;
        if (firstSync) {
            // Only rooms joined according to this reply are read from the cache.
            QSet<QString> joined;
            if (reply.rooms && reply.rooms->join)
                for (auto room = reply.rooms->join->keyBegin(); room != reply.rooms->join->keyEnd();
                     ++room)
                    joined.insert(*room);
            cached = co_await m_messageCache->read(session.id(), joined);
            // Reading the cache suspends again, so the session may have changed since the previous
            // test.
            if (stop.stop_requested() || !replyCurrent(session, retry, stop))
                co_return PassEnd::Stop;
        }
        applySync(session, std::move(reply), !since, std::move(cached));
        if (stop.stop_requested())
            co_return PassEnd::Stop;
        backoff = 1;
        co_return PassEnd::Continue;
    } catch (...) {
        failure = std::current_exception();
    }
    if (stop.stop_requested() || !isCurrent(session.id()))
        co_return PassEnd::Stop;
    if (const auto seconds = rateLimitSeconds(failure)) {
        // The clock counts milliseconds: a limit of 5 seconds ends at now + 5000. The cast comes
        // first so that the product can't overflow an int. No sleep here, as the next pass waits
        // at its top, and the backoff stays as it is.
        setSyncLimitedUntil(m_clock->now() + qint64(*seconds) * 1000);
        setSyncError(QStringLiteral("同步请求过于频繁。"));
        co_return PassEnd::Continue;
    }
    setSyncError(connectionMessage(failure));
    if (isUnauthorized(failure)) {
        // Comes after setSyncError(), since expire() resets the store and sets its own message.
        expire(session);
        co_return PassEnd::Stop;
    }
    const bool slept = co_await m_clock->sleep(std::chrono::seconds(backoff), stop);
    if (!slept || stop.stop_requested())
        co_return PassEnd::Stop;
    backoff = std::min(backoff * 2, kLongestBackoff);
    co_return PassEnd::Continue;
}

// The order matters: the matrix state is changed first, cached history is merged into it, and only
// then are deliveries, left rooms, stops and queues handled, as they read the new state.
void AppStore::applySync(const AccountSession& session, SyncResponse reply, bool firstSync,
                         QHash<QString, CachedHistory> cached) {
    // What is read of the reply after applying it is read first: the rooms take its events.
    const bool avatarChanged = reply.avatarChanged(session.userID(), m_profileAvatar);
    QStringList joined;
    QSet<QString> updated;
    QHash<QString, QList<MatrixEvent>> echoes;
    if (reply.rooms && reply.rooms->join) {
        for (auto entry = reply.rooms->join->cbegin(); entry != reply.rooms->join->cend();
             ++entry) {
            joined.append(entry.key());
            const auto& timeline = entry.value().timeline;
            if (!timeline || !timeline->events || timeline->events->isEmpty())
                continue;
            updated.insert(entry.key());
            // Only these few lists are shared, so their events are copied into the room.
            if (awaitsEcho(entry.key()))
                echoes.insert(entry.key(), *timeline->events);
        }
    }
    const QStringList left =
        reply.rooms && reply.rooms->leave ? reply.rooms->leave->keys() : QStringList();
    changeMatrix([&](MatrixState& matrix) { matrix.applyTaking(reply, session.userID()); });
    // The rooms keep what they store of the reply; the rest is freed off the main thread.
    releaseOffThread(std::move(reply));
    if (avatarChanged)
        assign(m_avatarRevision, QUuid::createUuid(), &AppStore::avatarRevisionChanged);
    QStringList restored;
    for (const QString& room : std::as_const(joined)) {
        // A joined room may still be encrypted, read-only or not allowed; its history is then
        // removed from the cache as well.
        if (!usableRoom(room)) {
            discardHistory(room);
            continue;
        }
        if (cached.contains(room))
            restored.append(room);
        // History is scheduled for writing only when a later sync brought the room new events.
        if (!firstSync && updated.contains(room))
            scheduleHistory(room);
    }
    // One change for every restored room, so that screens derive their state once, not per room.
    if (!restored.isEmpty())
        changeMatrix([&](MatrixState& matrix) {
            for (const QString& room : std::as_const(restored)) {
                // Moved: the room takes over the cached events instead of copying them.
                ChatRoom& target = *matrix.rooms.find(room);
                restoreHistory(target, std::move(*cached.find(room)));
                trimHistory(target);
            }
        });
    for (auto entry = echoes.cbegin(); entry != echoes.cend(); ++entry)
        reconcileDeliveries(entry.key(), entry.value());
    // An error lasts only as long as its invite.
    if (!m_inviteErrors.isEmpty()) {
        QMap<QString, QString> kept = m_inviteErrors;
        kept.removeIf([&](const auto& error) { return !m_matrix.invites.contains(error.key()); });
        setInviteErrors(kept);
    }
    // A left room that is read-only keeps its drafts and its place on the path and loses only
    // history and queue. For others revokeRoomAccess() also removes drafts and cuts the path.
    for (const QString& room : left) {
        discardHistory(room);
        if (m_readOnly.contains(room))
            clearQueue(room);
        else
            revokeRoomAccess(room);
    }
    pruneStops();
    // keys() returns a copy, so checkQueue() may change m_queues during the loop.
    for (const QString& room : m_queues.keys())
        checkQueue(room);
    setSyncError(std::nullopt);
    // Tried after every sync, because restore() does nothing until the profile and the refresh are
    // there too.
    restore();
}

// A room with a send, a queue or a draft may be waiting for its own message to come back; for the
// others applySync() saves the copy of the events.
bool AppStore::awaitsEcho(const QString& room) const {
    if (m_sendingRooms.contains(room) || m_queues.contains(room))
        return true;
    return std::any_of(m_drafts.keyBegin(), m_drafts.keyEnd(),
                       [&](const QString& key) { return isDraftOf(key, room); });
}

bool AppStore::usableRoom(const QString& room) const {
    const auto found = m_matrix.rooms.constFind(room);
    return allowsRoom(room) && !m_readOnly.contains(room) && found != m_matrix.rooms.constEnd() &&
           !found->encrypted;
}

// Keeps a stop only while its execution is active: with stops for a and b and only b running, b
// remains. The loop runs over a copy of the keys because emptied rooms are removed inside it.
void AppStore::pruneStops() {
    for (const QString& room : m_pendingStops.keys()) {
        QSet<QString> running;
        for (const Execution& execution : active(room))
            running.insert(execution.id());
        m_pendingStops[room].removeIf(
            [&](const auto& stop) { return !running.contains(stop.key()); });
        if (m_pendingStops[room].isEmpty())
            m_pendingStops.remove(room);
        emit pendingStopsChanged();
    }
}
