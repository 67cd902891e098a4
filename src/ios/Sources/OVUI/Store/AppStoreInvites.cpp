/*
 * Answers room invites on the server and then drops them from the Matrix state. respondToInvite
 * marks the room as responding, clears its old error and awaits accept or reject; both pass
 * failures to inviteFailure, which expires the session or stores a message for the room. The state
 * can change during a wait, so the session and the invite are checked again before a result is
 * written.
 */
#include "Store/AppStore.h"

#include "Errors/Attempt.h"

namespace {

// Null stands for no recorded inviter. Callers compare the optionals, so gaining or losing an
// inviter counts as a change too.
std::optional<QString> inviterOf(const MatrixState& matrix, const QString& room) {
    const auto found = matrix.inviters.constFind(room);
    return found == matrix.inviters.constEnd() ? std::nullopt : std::optional(*found);
}

} // namespace

void AppStore::setResponding(const QString& room, bool responding) {
    QSet<QString> rooms = m_respondingToInvites;
    if (responding)
        rooms.insert(room);
    else
        rooms.remove(room);
    assign(m_respondingToInvites, std::move(rooms), &AppStore::respondingToInvitesChanged);
}

void AppStore::forgetInvite(const QString& room) {
    changeMatrix([&](MatrixState& matrix) {
        matrix.invites.remove(room);
        matrix.inviters.remove(room);
    });
}

QCoro::Task<> AppStore::respondToInvite(QString room, bool accept) {
    // The responding mark admits one answer per room at a time, and a room already in the state
    // needs none.
    if (!m_session || !m_matrix.invites.contains(room) || m_matrix.rooms.contains(room) ||
        m_respondingToInvites.contains(room))
        co_return;
    const AccountSession session = *m_session;
    // Name and inviter are copied before the first wait, as their entries may be gone when it
    // ends.
    const QString name = m_matrix.invites.value(room);
    setResponding(room, true);
    const std::optional<QString> inviter = inviterOf(m_matrix, room);
    QMap<QString, QString> errors = m_inviteErrors;
    errors.remove(room);
    setInviteErrors(std::move(errors));
    if (accept)
        co_await this->accept(session, room, name, inviter);
    else
        co_await reject(session, room, inviter);
    if (isCurrent(session.id()))
        setResponding(room, false);
}

QCoro::Task<> AppStore::accept(AccountSession session, QString room, QString name,
                               std::optional<QString> inviter) {
    if (const Failure failure = co_await attempt(m_api->join(session, room))) {
        inviteFailure(session, room, inviter, failure);
        co_return;
    }
    // If both the room and the invite have gone during the join, the room is not created again.
    if (!isCurrent(session.id()) ||
        !(m_matrix.rooms.contains(room) || m_matrix.invites.contains(room)))
        co_return;
    // The joined room may already be in the state; inserting over it would replace its content
    // with an empty room.
    if (!m_matrix.rooms.contains(room))
        changeMatrix([&](MatrixState& matrix) { matrix.rooms.insert(room, ChatRoom(room, name)); });
    openRoom(room, name);
    forgetInvite(room);
}

QCoro::Task<> AppStore::reject(AccountSession session, QString room,
                               std::optional<QString> inviter) {
    std::optional<QStringList> joined;
    if (const Failure failure = co_await attempt(m_api->joinedRooms(session), joined)) {
        inviteFailure(session, room, inviter, failure);
        co_return;
    }
    // A different inviter means a new invite has replaced the one the user turned down, so it must
    // not be rejected in its place.
    if (!isCurrent(session.id()) || !m_matrix.invites.contains(room) ||
        m_matrix.rooms.contains(room) || inviterOf(m_matrix, room) != inviter)
        co_return;
    // The account is already in the room, so the invite is out of date: it is dropped without a
    // reject request, and the sync is renewed.
    if (joined->contains(room)) {
        renewSyncRetry();
        forgetInvite(room);
        co_return;
    }
    if (const Failure failure = co_await attempt(m_api->rejectInvite(session, room))) {
        inviteFailure(session, room, inviter, failure);
        co_return;
    }
    if (isCurrent(session.id()) && inviterOf(m_matrix, room) == inviter)
        forgetInvite(room);
}

void AppStore::inviteFailure(const AccountSession& session, const QString& room,
                             const std::optional<QString>& inviter,
                             const std::exception_ptr& failure) {
    if (!isCurrent(session.id()) || !m_matrix.invites.contains(room))
        return;
    // The failure belongs to the earlier invite; its message must not appear on a newer one from
    // someone else.
    if (inviterOf(m_matrix, room) != inviter)
        return;
    if (const auto api = errorAs<APIError>(failure); api && api->isUnauthorized()) {
        expire(session);
        return;
    }
    QMap<QString, QString> errors = m_inviteErrors;
    errors.insert(room, connectionMessage(failure));
    setInviteErrors(std::move(errors));
}
