#pragma once

#include "Conversation/ConversationRow.h"
#include "Room/ChatRoom.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

//! A chat screen's conversation rows, derived again only when the room's message list, the agent
//! set or the open thread changed; with them the elapsed-time texts of finished agent turns and
//! the one new agent reply to reveal progressively.
class TimelineCache {
public:
    //! One agent turn while durations are derived: sender, run id and thread root.
    using Turn = ChatRoom::RunKey;

    //! Oldest first.
    const QList<ConversationRow>& rows(const ChatRoom* room, const QSet<QString>& agents,
                                       const std::optional<QString>& thread);
    //! The rows as last derived, when they are still those of the room's messages; null when
    //! they must be derived again.
    const QList<ConversationRow>* current(const ChatRoom& room, const QSet<QString>& agents,
                                          const std::optional<QString>& thread) const;
    //! Row id → elapsed-time text of the finished turn it ends.
    const QHash<QString, QString>& turnDurations() const { return m_durations; }
    const std::optional<QString>& progressiveID() const { return m_progressive; }
    //! Changes whenever the rows are derived again; while it stays, the rows only grew at the end
    //! and every earlier row is as it was.
    quint64 generation() const { return m_generation; }

    static QHash<QString, QString> durations(const QList<ConversationRow>& rows,
                                             const QList<ChatMessage>& messages);
    //! "用时不到 1 秒", "用时 5 秒", "用时 1 分 05 秒", … up to days.
    static QString durationText(qint64 seconds);

private:
    struct Snapshot {
        QString room;
        QUuid revision;
        QSet<QString> agents;
        std::optional<QString> thread;
        QList<ConversationRow> rows;
    };

    void pickProgressive(const ChatRoom& room, const QSet<QString>& agents,
                         const std::optional<QString>& thread, const QList<ConversationRow>& rows);
    void clear();
    //! Adds the rows of new messages that leave the snapshot's rows as they are.
    bool append(const ChatRoom& room, const QUuid& revision);
    //! A chosen reply stays chosen while it is the last row.
    void keepProgressiveIfLast(const QList<ConversationRow>& rows);

    std::optional<Snapshot> m_snapshot;
    QHash<QString, QString> m_durations;
    std::optional<QString> m_progressive;
    quint64 m_generation = 0;
    //! Holds the rows of an uncached derivation for the caller.
    QList<ConversationRow> m_uncached;
};
