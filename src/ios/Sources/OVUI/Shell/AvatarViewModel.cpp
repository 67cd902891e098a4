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
                         this, &AvatarViewModel::changed);
    emit changed();
}

void AvatarViewModel::setRoomID(const QString& room) {
    if (m_roomID != room) {
        m_roomID = room;
        emit changed();
    }
}

void AvatarViewModel::setUserID(const QString& user) {
    if (m_userID != user) {
        m_userID = user;
        emit changed();
    }
}

void AvatarViewModel::setAssignedAgent(const QString& agent) {
    if (m_assignedAgent != agent) {
        m_assignedAgent = agent;
        emit changed();
    }
}

QString AvatarViewModel::account() const {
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

QString AvatarViewModel::portrait() const {
    const QString user = account();
    if (user.isEmpty() && m_assignedAgent.isEmpty())
        return {};
    return presetImage(user, m_assignedAgent);
}

QStringList AvatarViewModel::mosaic() const {
    if (!portrait().isEmpty() || !m_store)
        return {};
    const auto& rooms = m_store->matrix().rooms;
    const auto room = rooms.constFind(m_roomID);
    if (room == rooms.cend())
        return {};
    QStringList images;
    for (const QString& member : Portrait::mosaic(room->members.keys()))
        images.append(presetImage(member, {}));
    return images;
}
