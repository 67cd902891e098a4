/*
 * Builds the inbox from questions, approvals, room reminders and mentions, and open work items, in
 * that order, and collects the room ids that belong to a team. Both are worked out afresh from the
 * store's state at each call and write nothing back.
 */
#include "Store/AppStore.h"

QList<InboxItem> AppStore::inboxItems() const {
    QList<InboxItem> items;
    if (!m_session)
        return items;
    const QString user = m_session->userID();

    QList<ChatRoom> shown = rooms();
    shown.removeIf(
        [&](const ChatRoom& room) { return room.encrypted || m_readOnly.contains(room.id); });
    // Work items name their room only by id; this set applies the same room filter to them further
    // down.
    QSet<QString> shownIDs;
    for (const ChatRoom& room : std::as_const(shown))
        shownIDs.insert(room.id);

    // Decisions come as their own lists give them; the room filter above is not theirs.
    for (const QuestionRequest& request : questions())
        items.append(InboxItem::question(request));
    for (const Approval& approval : approvals())
        items.append(InboxItem::approval(approval));
    for (const ChatRoom& room : std::as_const(shown)) {
        for (const ChatMessage& message : room.reminders(user))
            items.append(InboxItem::reminder(room.id, message));
        if (room.highlights > 0)
            items.append(InboxItem::mention(room, user));
    }
    // The position is the index in m_attention, skipped entries included: if the first of three is
    // resolved, the others get 1 and 2.
    for (qsizetype position = 0; position < m_attention.size(); ++position) {
        const WorkItem& work = m_attention.at(position);
        if (work.item.resolved || !work.item.room_id || !shownIDs.contains(*work.item.room_id))
            continue;
        items.append(InboxItem::work(work, position, m_matrix));
    }
    return items;
}

QSet<QString> AppStore::teamRoomIDs(const Team& team) const {
    QSet<QString> ids;
    for (const BoardTask& task : m_tasks)
        if (task.teamID == team.name && task.roomID)
            ids.insert(*task.roomID);
    if (team.teamRoomID)
        ids.insert(*team.teamRoomID);
    // The leader's direct room is included only where isAdmin holds for the team.
    if (team.leaderDMRoomID && isAdmin(team))
        ids.insert(*team.leaderDMRoomID);
    return ids;
}
