/*
 * Works out which pictures an avatar shows from its room, user and agent inputs and the store.
 * Setters and watched store signals lead to derive(), which settles the account first, then a
 * single portrait, and turns to the room's members only when there is no portrait. The result is
 * kept as one Face, which update() compares with the new one to stay quiet when nothing changed.
 */
#include "Shell/AvatarViewModel.h"

#include "Shell/Portrait.h"
#include "Store/AppStore.h"

AvatarViewModel::AvatarViewModel(QObject* parent) : QObject(parent) {}

void AvatarViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(m_store,
                         {&AppStore::sessionChanged, &AppStore::profileChanged,
                          &AppStore::matrixChanged, &AppStore::managersChanged,
                          &AppStore::workersChanged, &AppStore::teamsChanged},
                         this, &AvatarViewModel::update);
    // Not left to update(): the store property shares this signal, so it must be emitted even when
    // the face stays the same.
    m_face = derive();
    emit changed();
}

void AvatarViewModel::setRoomID(const QString& room) {
    if (m_roomID != room) {
        m_roomID = room;
        update();
    }
}

void AvatarViewModel::setUserID(const QString& user) {
    if (m_userID != user) {
        m_userID = user;
        update();
    }
}

void AvatarViewModel::setAssignedAgent(const QString& agent) {
    if (m_assignedAgent != agent) {
        m_assignedAgent = agent;
        update();
    }
}

void AvatarViewModel::update() {
    Face face = derive();
    if (face == m_face)
        return;
    m_face = std::move(face);
    emit changed();
}

AvatarViewModel::Face AvatarViewModel::derive() const {
    Face face;
    face.account = deriveAccount();
    if (!face.account.isEmpty() || !m_assignedAgent.isEmpty())
        face.portrait = presetImage(face.account, m_assignedAgent);
    if (!face.portrait.isEmpty() || !m_store)
        return face;
    const auto& rooms = m_store->matrix().rooms;
    if (const auto room = rooms.constFind(m_roomID); room != rooms.cend())
        for (const QString& member : Portrait::mosaic(room->members.keys()))
            face.mosaic.append(presetImage(member, {}));
    return face;
}

// An explicit user wins over the room. With two destinations of id "r", the first without a target
// and the second with "u", the result is empty, and derive() goes on to the mosaic if no agent is
// assigned.
QString AvatarViewModel::deriveAccount() const {
    if (!m_userID.isEmpty())
        return m_userID;
    if (!m_store || m_roomID.isEmpty())
        return {};
    // Only the first destination of the room counts, even when it names no agent.
    for (const RoomDestination& destination : m_store->assistantRooms())
        if (destination.id == m_roomID)
            return destination.target.value_or(QString());
    return {};
}

// An empty agent becomes nullopt, so "no agent" is distinct from a given one. Without a store,
// known stays nullopt too and the choice rests on user and agent alone.
QString AvatarViewModel::presetImage(const QString& user, const QString& assignedAgent) const {
    const auto agent = assignedAgent.isEmpty() ? std::nullopt : std::optional(assignedAgent);
    std::optional<AvatarAccount> known;
    if (m_store) {
        const auto& session = m_store->session();
        known = Portrait::account(user, session ? std::optional(session->userID()) : std::nullopt,
                                  m_store->profile(), m_store->managers(), m_store->workers(),
                                  m_store->teams());
    }
    const PortraitChoice choice = Portrait::choose(user, agent, known);
    return Portrait::image(Portrait::preset(choice.name, choice.agent));
}
