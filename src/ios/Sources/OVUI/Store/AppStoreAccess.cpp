/*
 * Decides from the synced rooms, teams, agents, profile and session what the signed-in user may
 * see, post to and answer. allowsRoom is the gate beneath the rest: rooms() filters by it, canPost
 * adds the read-only and per-event checks, and openRoom tests it before pushing a route.
 * questions() and approvals() walk rooms(), parse agents' messages and keep the requests whose
 * status is still pending. The assistant room list is computed on first use and kept, so
 * watchAssistantRoomSources has to be connected for later changes in its sources to show.
 */
#include "Store/AppStore.h"

#include "Wire/WireNames.h"

#include <algorithm>

namespace {

// The result points into the list passed in, so it is good only until that list changes; null
// means no team matched.
const Team* firstTeam(const QList<Team>& teams, const std::function<bool(const Team&)>& test) {
    const auto found = std::find_if(teams.begin(), teams.end(), test);
    return found == teams.end() ? nullptr : &*found;
}

} // namespace

QSet<QString> AppStore::agentIDs() const {
    QSet<QString> ids;
    for (const auto* list : {&m_managers, &m_workers})
        for (const Assistant& agent : *list)
            if (agent.matrixUserID)
                ids.insert(*agent.matrixUserID);
    return ids;
}

// Managers are searched before workers, so a manager wins when both lists hold a match. The
// pointer refers to an element of the store's own list and must not outlive a change to it.
const Assistant* AppStore::firstAgent(const std::function<bool(const Assistant&)>& test) const {
    for (const auto* list : {&m_managers, &m_workers})
        for (const Assistant& agent : *list)
            if (test(agent))
                return &agent;
    return nullptr;
}

// The order of the tests matters: a team's leader room is decided by team admin rights alone, even
// if a manager also lists that room.
bool AppStore::allowsRoom(const QString& room) const {
    if (const Team* team =
            firstTeam(m_teams, [&](const Team& t) { return t.leaderDMRoomID == room; }))
        return isAdmin(*team);
    // An unset optional never equals a string, so a manager without rooms matches nothing here.
    const bool managerRoom = std::any_of(m_managers.begin(), m_managers.end(), [&](const auto& m) {
        return m.roomID == room || m.leaderDMRoomID == room;
    });
    if (managerRoom)
        return m_profile && m_profile->permissionLevel == 1;
    // Ordinary rooms are allowed. A room remembered as an assistant's, but claimed by no current
    // team or manager, stays closed instead of turning into an ordinary room.
    return !m_knownAssistantRooms.contains(room);
}

bool AppStore::isAdmin(const Team& team) const {
    return m_profile && m_session && team.isAdmin(m_profile->name, m_session->userID());
}

QList<ChatRoom> AppStore::rooms() const {
    // Each room's last activity is read once: it looks through the room's messages, which the
    // sort's comparisons would do again and again.
    QList<std::pair<qint64, const ChatRoom*>> allowed;
    for (const ChatRoom& room : m_matrix.rooms)
        if (allowsRoom(room.id))
            allowed.append({room.lastActivity(), &room});
    // Being stable, the sort leaves rooms with equal activity in the order they were read:
    // activities 5, 9, 5 become 9, 5, 5 with the two fives unswapped.
    std::stable_sort(allowed.begin(), allowed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<ChatRoom> sorted;
    sorted.reserve(allowed.size());
    for (const auto& [activity, room] : std::as_const(allowed))
        sorted.append(*room);
    return sorted;
}

// The label depends on the room: its team is found first, and admin rights in that team outrank an
// agent role.
QString AppStore::memberRole(const QString& user, const QString& room) const {
    const Team* team = firstTeam(
        m_teams, [&](const Team& t) { return t.teamRoomID == room || t.leaderDMRoomID == room; });
    if (!team) {
        // A room that belongs to no team directly may still be a task's room, in which case the
        // task's team counts.
        const auto task = std::find_if(m_tasks.begin(), m_tasks.end(),
                                       [&](const BoardTask& t) { return t.roomID == room; });
        if (task != m_tasks.end() && task->teamID)
            team = firstTeam(m_teams, [&](const Team& t) { return t.name == *task->teamID; });
    }
    if (team) {
        if (team->admin && team->admin->matrixUserId == user)
            return QStringLiteral("团队管理员");
        // Catches the signed-in user when isAdmin accepts them though the team's admin record
        // doesn't carry their user ID.
        if (m_session && m_session->userID() == user && isAdmin(*team))
            return QStringLiteral("团队管理员");
    }
    const Assistant* agent = firstAgent([&](const Assistant& a) { return a.matrixUserID == user; });
    if (!agent)
        return QStringLiteral("成员");
    if (agent->role == QLatin1String("team_leader"))
        return QStringLiteral("团队负责人");
    // Names alone could match an agent of another team, so an agent that states a team must state
    // this one; an agent with no team is accepted by name.
    if (team && team->leaderName && agent->name == *team->leaderName &&
        (!agent->team || *agent->team == team->name))
        return QStringLiteral("团队负责人");
    const bool manager = std::any_of(m_managers.begin(), m_managers.end(),
                                     [&](const Assistant& m) { return m.matrixUserID == user; });
    return manager ? QStringLiteral("Manager") : QStringLiteral("Worker");
}

// The reference points into the cache, which a source signal resets, so callers should copy what
// they need to keep.
const QList<RoomDestination>& AppStore::assistantRooms() const {
    if (!m_assistantRooms)
        m_assistantRooms = deriveAssistantRooms();
    return *m_assistantRooms;
}

// These six signals cover the members deriveAssistantRooms reads. If it comes to read another,
// that member's signal belongs here too, or the cached list goes stale.
void AppStore::watchAssistantRoomSources() {
    // Connected before any reader, so a reader's slot already sees the new list.
    for (Signal source :
         {&AppStore::sessionChanged, &AppStore::profileChanged, &AppStore::matrixChanged,
          &AppStore::managersChanged, &AppStore::workersChanged, &AppStore::teamsChanged})
        connect(this, source, this, [this] { m_assistantRooms.reset(); });
}

QList<RoomDestination> AppStore::deriveAssistantRooms() const {
    if (!m_profile || !m_session)
        return {};
    QSet<QString> joined;
    for (auto room = m_matrix.rooms.keyBegin(); room != m_matrix.rooms.keyEnd(); ++room)
        joined.insert(*room);
    QList<RoomDestination> destinations;
    QSet<QString> listed;
    auto isLeaderRoom = [&](const QString& room) {
        return firstTeam(m_teams, [&](const Team& t) { return t.leaderDMRoomID == room; });
    };
    if (m_profile->permissionLevel == 1) {
        for (const Assistant& manager : m_managers) {
            // A manager who leads a team is skipped here, since the team loop below adds that
            // team's entry.
            if (firstTeam(m_teams, [&](const Team& t) { return t.leaderName == manager.name; }))
                continue;
            // One manager can yield two entries, one per room; if both fields name the same room,
            // the listed set drops the second.
            for (const auto& candidate : {manager.roomID, manager.leaderDMRoomID}) {
                if (!candidate || !joined.contains(*candidate) || isLeaderRoom(*candidate) ||
                    listed.contains(*candidate))
                    continue;
                listed.insert(*candidate);
                const QString name = manager.name == QLatin1String("default")
                                         ? QStringLiteral("Orvanta 助手")
                                         : manager.name;
                destinations.append({*candidate, name, manager.matrixUserID, {}, {}, false});
            }
        }
    }
    for (const Team& team : m_teams) {
        const auto room = team.leaderRoom(m_profile->name, m_session->userID(), joined);
        if (!room)
            continue;
        const Assistant* leader = team.leaderName ? firstAgent([&](const Assistant& a) {
            return a.name == *team.leaderName && (!a.team || *a.team == team.name);
        })
                                                  : nullptr;
        // An unset or empty teamName falls back to name: with name "t1" and an empty teamName the
        // title is "t1助手".
        const QString title =
            (team.teamName && !team.teamName->isEmpty() ? *team.teamName : team.name) +
            QStringLiteral("助手");
        destinations.append(
            {*room, title, leader ? leader->matrixUserID : std::nullopt, team.name, {}, false});
    }
    return destinations;
}

bool AppStore::canPost(const QString& room, const QString& event) const {
    if (!m_session || !allowsRoom(room) || m_readOnly.contains(room))
        return false;
    // Being allowed is not enough: a room missing from the synced set can't be posted to, because
    // its send permissions are unknown.
    const auto found = m_matrix.rooms.constFind(room);
    return found != m_matrix.rooms.constEnd() && found->canSendEvent(event, m_session->userID());
}

bool AppStore::canAnswer(const QuestionRequest& request) const {
    if (!m_session || !canPost(request.roomID, wire::event::message))
        return false;
    bool admin = false;
    const Assistant* agent =
        firstAgent([&](const Assistant& a) { return a.matrixUserID == request.sender; });
    // Admin rights count only in the team of the agent that asked; if the sender is no known agent
    // or has no team, admin stays false.
    if (agent && agent->team && m_profile)
        admin = std::any_of(m_teams.begin(), m_teams.end(), [&](const Team& team) {
            return team.name == *agent->team && isAdmin(team);
        });
    return request.canAnswer(m_session->userID(), admin);
}

DecisionStatus AppStore::status(const QuestionRequest& request) const {
    const auto room = m_matrix.rooms.constFind(request.roomID);
    const QList<ChatMessage> messages =
        room == m_matrix.rooms.constEnd() ? QList<ChatMessage>() : room->messages();
    const QString user = m_session ? m_session->userID() : QString();
    // Read once, so the request's own check and the deadline check below judge the same instant.
    const qint64 now = m_clock->now();
    const DecisionStatus status =
        request.status(messages, user, m_submittedApprovals.contains(request.id()), now);
    // The deadline itself is already too late: with a deadline of 1000 and a clock at 1000, a
    // pending request becomes Expired.
    if (status == DecisionStatus::Pending && request.responseDeadline <= double(now))
        return DecisionStatus::Expired;
    return status;
}

DecisionStatus AppStore::status(const Approval& approval) const {
    const auto room = m_matrix.rooms.constFind(approval.roomID);
    const QList<ChatMessage> messages =
        room == m_matrix.rooms.constEnd() ? QList<ChatMessage>() : room->messages();
    const QString user = m_session ? m_session->userID() : QString();
    return approval.status(messages, user, m_submittedApprovals.contains(approval.id),
                           m_clock->now());
}

// Requests come out grouped by room, the most recently active room first, in each room's message
// order.
QList<QuestionRequest> AppStore::questions() const {
    const QSet<QString> agents = agentIDs();
    QList<QuestionRequest> waiting;
    for (const ChatRoom& room : rooms()) {
        if (room.encrypted)
            continue;
        for (const ChatMessage& message : room.messages()) {
            if (!agents.contains(message.sender))
                continue;
            for (const QuestionRequest& request : QuestionRequest::parse(message, room.id, agents))
                if (canAnswer(request) && status(request) == DecisionStatus::Pending)
                    waiting.append(request);
        }
    }
    return waiting;
}

QList<Approval> AppStore::approvals() const {
    const QSet<QString> agents = agentIDs();
    QList<Approval> waiting;
    for (const ChatRoom& room : rooms()) {
        // Whether the user can post is the same for the whole room, so it is tested once before
        // its messages are read.
        if (!canPost(room.id, wire::event::message))
            continue;
        for (const ChatMessage& message : room.messages()) {
            // The user's own messages are skipped even when their ID is also an agent's.
            if ((m_session && message.sender == m_session->userID()) ||
                !agents.contains(message.sender))
                continue;
            const auto approval = Approval::from(message, room.id, agents);
            if (approval && status(*approval) == DecisionStatus::Pending)
                waiting.append(*approval);
        }
    }
    return waiting;
}

void AppStore::openRoom(const QString& room, const std::optional<QString>& name,
                        const std::optional<QString>& event, bool mention) {
    const auto synced = m_matrix.rooms.constFind(room);
    if (synced == m_matrix.rooms.constEnd()) {
        setError(QStringLiteral("尚未加入此房间。"));
        return;
    }
    if (!allowsRoom(room)) {
        setError(QStringLiteral("当前账号无权访问此助手会话。"));
        return;
    }
    RoomDestination destination{room, name.value_or(synced->name), {}, {}, event, mention};
    for (const RoomDestination& assistant : assistantRooms())
        if (assistant.id == room) {
            // The assistant entry replaces the caller's name with its own title and adds the
            // agent's user ID and team. Its event and mention are blank, so the caller's values
            // are put back afterwards.
            destination = assistant;
            destination.event = event;
            destination.mention = mention;
            break;
        }
    push(Route::room(destination));
}
