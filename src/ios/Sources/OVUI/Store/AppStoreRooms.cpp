#include "Store/AppStore.h"

#include "Errors/Attempt.h"

#include <algorithm>

namespace {

//! An event the server refuses, does not know or sends unreadable: left out, not a failure.
bool skippable(const std::exception_ptr& failure) {
    const auto error = errorAs<APIError>(failure);
    return error && (error->kind() == APIError::Kind::InvalidResponse ||
                     (error->kind() == APIError::Kind::Http &&
                      (error->status() == 403 || error->status() == 404)));
}

void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw TransportError::cancelled();
}

} // namespace

// ---- Read receipts ----

QCoro::Task<> AppStore::markRead(QString room, QString event) {
    if (!m_session || !allowsRoom(room) || m_readOnly.contains(room))
        co_return;
    const AccountSession session = *m_session;
    const auto found = m_matrix.rooms.constFind(room);
    if (found == m_matrix.rooms.constEnd() || found->encrypted || found->latestEventID() != event)
        co_return;
    const auto receipt = found->receiptEventID();
    if (!receipt || found->fullyRead == event)
        co_return;
    co_await m_api->markRead(session, room, event, *receipt);
    const auto now = m_matrix.rooms.constFind(room);
    if (!isCurrent(session.id()) || now == m_matrix.rooms.constEnd() ||
        now->latestEventID() != event)
        co_return;
    changeMatrix([&](MatrixState& matrix) {
        ChatRoom& marked = *matrix.rooms.find(room);
        marked.fullyRead = event;
        marked.unread = 0;
        marked.highlights = 0;
    });
}

// ---- Reading position ----

std::optional<AppStore::ReadPosition>
AppStore::loadedReadPosition(const RoomDestination& destination,
                             const ReadPosition::Rows& rows) const {
    if (destination.event || destination.mention || !m_session)
        return ReadPosition::latest();
    const QString& id = destination.id;
    const auto room = m_matrix.rooms.constFind(id);
    if (room == m_matrix.rooms.constEnd())
        return std::nullopt;
    const bool taskRoom = std::any_of(m_tasks.begin(), m_tasks.end(),
                                      [&](const BoardTask& task) { return task.roomID == id; });
    if (room->encrypted || m_readOnly.contains(id) || taskRoom || !allowsRoom(id))
        return ReadPosition::latest();
    return rows ? ReadPosition::decide(*room, rows) : ReadPosition::decide(*room, agentIDs());
}

QCoro::Task<AppStore::ReadPosition> AppStore::readPosition(RoomDestination destination,
                                                           std::stop_token stop) {
    if (destination.event || destination.mention || !m_session)
        co_return ReadPosition::latest();
    const QUuid session = m_session->id();
    const QString id = destination.id;
    QSet<QString> paged;
    for (;;) {
        const auto room = m_matrix.rooms.constFind(id);
        if (!isCurrent(session) || room == m_matrix.rooms.constEnd() || stop.stop_requested())
            throw TransportError::cancelled();
        if (const auto position = loadedReadPosition(destination))
            co_return *position;
        const auto cursor = room->previousBatch;
        if (!cursor || paged.contains(*cursor))
            co_return ReadPosition::unavailable();
        paged.insert(*cursor);
        co_await olderMessages(id, std::nullopt, {}, stop);
    }
}

// ---- Loading a room ----

QCoro::Task<> AppStore::loadRoom(QString room, std::stop_token stop) {
    if (!m_session)
        co_return;
    const AccountSession session = *m_session;
    auto revision = [&]() -> std::optional<qint64> {
        const auto found = m_matrix.rooms.constFind(room);
        return found == m_matrix.rooms.constEnd() ? std::nullopt
                                                  : std::optional(found->accessRevision);
    };
    std::optional<qint64> seen = revision();
    for (int request = 1;; ++request) {
        const QList<MatrixEvent> state = co_await m_api->roomState(session, room, stop);
        if (!isCurrent(session.id()))
            co_return;
        throwIfCancelled(stop);
        const std::optional<qint64> now = revision();
        if (!now)
            throw APIError::http(403, QStringLiteral("房间不可用"));
        if (seen != now) {
            if (request == 2)
                throw RoomAccessChanged();
            seen = now;
            continue;
        }
        ChatRoom updated = m_matrix.rooms.value(room, ChatRoom(room));
        updated.ingestRoomState(state);
        changeMatrix([&](MatrixState& matrix) { matrix.rooms.insert(room, std::move(updated)); });
        co_return;
    }
}

QCoro::Task<std::optional<QList<MatrixEvent>>>
AppStore::fetchOriginals(AccountSession session, QString room, QStringList ids,
                         std::function<bool()> proceed, std::stop_token stop) {
    QList<MatrixEvent> fetched;
    for (const QString& id : std::as_const(ids)) {
        throwIfCancelled(stop);
        if (!proceed())
            co_return std::nullopt;
        std::optional<MatrixEvent> original;
        const Failure failure =
            co_await attempt(m_api->originalMessage(session, room, id, stop), original);
        if (failure && !skippable(failure))
            std::rethrow_exception(failure);
        if (original)
            fetched.append(*original);
    }
    co_return fetched;
}

QCoro::Task<> AppStore::recoverEdits(QString room, std::stop_token stop) {
    const auto found = m_matrix.rooms.constFind(room);
    if (!m_session || found == m_matrix.rooms.constEnd() || found->encrypted ||
        m_readOnly.contains(room))
        co_return;
    const QStringList missing = found->missingEditRoots();
    if (missing.isEmpty())
        co_return;
    const AccountSession session = *m_session;
    auto usable = [this, session, room] {
        return isCurrent(session.id()) && m_matrix.rooms.contains(room);
    };
    const auto fetched = co_await fetchOriginals(session, room, missing, usable, stop);
    if (!fetched || stop.stop_requested() || !usable() || fetched->isEmpty() ||
        m_readOnly.contains(room) || m_matrix.rooms.value(room, ChatRoom(room)).encrypted)
        co_return;
    changeMatrix([&](MatrixState& matrix) { matrix.rooms.find(room)->restoreOriginals(*fetched); });
    scheduleHistory(room);
}

// ---- Room actions and archived rooms ----

void AppStore::removeDeletedRoom(const QString& room, const QString& name) {
    discardHistory(room);
    QSet<QString> readOnly = m_readOnly;
    readOnly.remove(room);
    setReadOnly(std::move(readOnly));
    setDeletedRoom(name);
    changeMatrix([&](MatrixState& matrix) { matrix.rooms.remove(room); });
    QList<BoardTask> tasks = m_tasks;
    QHash<QString, TaskProgress> progress = m_taskProgress;
    tasks.removeIf([&](const BoardTask& task) {
        if (task.roomID != room)
            return false;
        progress.remove(task.id);
        return true;
    });
    if (progress.size() != m_taskProgress.size())
        announce(m_taskProgress, std::move(progress), &AppStore::taskProgressChanged);
    if (tasks.size() != m_tasks.size())
        setTasks(std::move(tasks));
    const QString prefixed = QStringLiteral("room:") + room;
    QList<TaskRecord> index = m_taskIndex;
    index.removeIf([&](const TaskRecord& record) {
        return record.room_id == room || record.room_id == prefixed;
    });
    if (index.size() != m_taskIndex.size())
        announce(m_taskIndex, std::move(index), &AppStore::taskIndexChanged);
    clearQueue(room);
    changeDrafts([&](QMap<QString, Draft>& drafts) {
        drafts.removeIf([&](const auto& entry) { return isDraftOf(entry.key(), room); });
    });
    setPath({});
}

void AppStore::forgetArchived(const QString& room) {
    QList<ArchivedRoomList::Room> archived = m_archived;
    archived.removeIf([&](const ArchivedRoomList::Room& entry) { return entry.room_id == room; });
    if (archived.size() != m_archived.size())
        setArchived(std::move(archived));
}

QCoro::Task<> AppStore::mutate(QString room, QString name, RoomAction action) {
    if (!m_session)
        co_return;
    const AccountSession session = *m_session;
    co_await m_api->changeArchive(session, room, action);
    if (!isCurrent(session.id()))
        co_return;
    QSet<QString> readOnly = m_readOnly;
    switch (action) {
    case RoomAction::Archive:
        discardHistory(room);
        readOnly.insert(room);
        setReadOnly(std::move(readOnly));
        break;
    case RoomAction::Unarchive:
        readOnly.remove(room);
        setReadOnly(std::move(readOnly));
        forgetArchived(room);
        break;
    case RoomAction::Delete:
        removeDeletedRoom(room, name);
        forgetArchived(room);
        break;
    }
    co_await refresh();
}

QCoro::Task<> AppStore::openArchive(ArchivedRoomList::Room entry) {
    if (!m_session)
        co_return;
    const AccountSession session = *m_session;
    std::optional<MessagePage> page;
    if (const Failure failure =
            co_await attempt(m_api->archivedHistory(session, entry.room_id), page)) {
        setError(failure.description());
        co_return;
    }
    if (!isCurrent(session.id()) || !m_readOnly.contains(entry.room_id))
        co_return;
    ChatRoom room = m_matrix.rooms.value(entry.room_id, ChatRoom(entry.room_id, entry.name));
    QList<MatrixEvent> events;
    for (const MatrixEvent& event : page->chunk.value_or(QList<MatrixEvent>()))
        if (!event.state_key)
            events.append(event);
    room.ingest(events);
    room.previousBatch = page->end;
    changeMatrix([&](MatrixState& matrix) { matrix.rooms.insert(entry.room_id, std::move(room)); });
    const auto task = std::find_if(m_tasks.begin(), m_tasks.end(),
                                   [&](const BoardTask& t) { return t.roomID == entry.room_id; });
    openRoom(entry.room_id, task != m_tasks.end() ? std::optional(task->title) : entry.name);
}
