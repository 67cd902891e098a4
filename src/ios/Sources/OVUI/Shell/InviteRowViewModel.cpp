/*
 * Collects all that an invitation row shows into one snapshot, rebuilt whenever the room, the
 * store or a watched store field changes, with a single changed() signal for all its properties.
 * An answer goes straight to the store, and its progress or error comes back through the watched
 * signals.
 */
#include "Shell/InviteRowViewModel.h"

#include "Store/AppStore.h"

InviteRowViewModel::InviteRowViewModel(QObject* parent) : QObject(parent) {
    // Fills in the fallback inviter text, so the row has it before a store or room is set.
    update();
}

void InviteRowViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store,
                         {&AppStore::matrixChanged, &AppStore::inviteErrorsChanged,
                          &AppStore::respondingToInvitesChanged},
                         this, &InviteRowViewModel::update);
    emit storeChanged();
    update();
}

void InviteRowViewModel::setRoomID(const QString& room) {
    if (m_roomID == room)
        return;
    m_roomID = room;
    emit roomIDChanged();
    update();
}

void InviteRowViewModel::respond(bool accept) {
    // A second tap while the answer runs does nothing; the store guards the same way.
    if (!m_store || m_shown.responding)
        return;
    // The responding flag isn't set here; it follows from the store's list of running answers in
    // update().
    m_running.start(m_store->respondToInvite(m_roomID, accept));
}

void InviteRowViewModel::update() {
    Shown now;
    // The fallbacks come first and are replaced only by what the store knows about this room. An
    // error has no fallback, so it disappears as soon as the store drops it.
    now.title = m_roomID;
    now.inviter = QStringLiteral("邀请人信息不可用");
    if (m_store) {
        const MatrixState& matrix = m_store->matrix();
        if (const auto name = matrix.invites.constFind(m_roomID); name != matrix.invites.cend())
            now.title = *name;
        if (const auto inviter = matrix.inviters.constFind(m_roomID);
            inviter != matrix.inviters.cend())
            now.inviter = QStringLiteral("邀请人 ") + *inviter;
        if (const auto error = m_store->inviteErrors().constFind(m_roomID);
            error != m_store->inviteErrors().cend())
            now.error = *error;
        now.responding = m_store->respondingToInvites().contains(m_roomID);
    }
    // The store's signals cover all rooms, so most of the time another invitation's change ends
    // here without redrawing this row.
    if (now == m_shown)
        return;
    m_shown = std::move(now);
    emit changed();
}
