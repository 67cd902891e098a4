#pragma once

#include "Room/ChatMessage.h"
#include "Room/MatrixEvent.h"
#include "Room/MessageReader.h"
#include "Room/MessageReceipts.h"
#include "Room/RunContent.h"
#include "Room/SyncResponse.h"
#include "JSON/JSONValue.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

//! The state of one Matrix room: names, members, power levels, receipts, and the stored events
//! from which its displayed messages are derived. A plain value, mutated in place by its holder.
//! What a turn means over its messages (conversation rows, executions and their control) are
//! functions of Conversation/ over a room (`ConversationRow.h`, `Execution.h`).
class ChatRoom {
public:
    //! One agent turn: the agent, the run id and the thread root (absent in the main timeline).
    struct RunKey {
        QString sender;
        QString run;
        std::optional<QString> thread;

        bool operator==(const RunKey&) const = default;
        friend size_t qHash(const RunKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.sender, key.run, key.thread.value_or(QString()),
                              key.thread.has_value());
        }
    };

    //! The shown messages, oldest first, and for each merged message the ids it stands for.
    struct VisibleMessages {
        QList<ChatMessage> messages;
        QHash<QString, QSet<QString>> sources;
    };

    explicit ChatRoom(QString id, const std::optional<QString>& name = std::nullopt);

    QString id;
    QString name;
    std::optional<QString> avatarURL;
    //! "avatar_url" of each joined member that has one.
    QMap<QString, QString> memberAvatars;
    //! Joined members with their display names (the user id when they have none).
    QMap<QString, QString> members;
    //! The app never posts into an encrypted room.
    bool encrypted = false;
    //! Raised whenever the power levels change or someone joins or stops being a member.
    qint64 accessRevision = 0;
    JSONObject powerLevels;
    qint64 unread = 0;
    qint64 highlights = 0;
    //! Token of the next older history page.
    std::optional<QString> previousBatch;
    bool historyExhausted = false;
    //! For some messages, the batch token recorded when they arrived.
    QHash<QString, QString> historyCursors;
    //! `members` came from a full room-state fetch that held joined members.
    bool hasMemberState = false;
    MessageReceipts messageReceipts;
    //! Each user's latest "m.read" receipt.
    QMap<QString, QString> receipts;
    //! Users that sent a session receipt for the event.
    QHash<QString, QSet<QString>> receivedBy;
    std::optional<QString> fullyRead;

    //! Stored messages, redactions and group controls by event id; unordered.
    const QHash<QString, MatrixEvent>& events() const { return m_events; }
    //! Replaces the stored events; the derived list is dropped until the next ingest.
    void setEvents(QHash<QString, MatrixEvent> events);
    //! Changes whenever ingestion stores a new message list; absent while none is cached.
    std::optional<QUuid> messageRevision() const;

    bool canSendEvent(const QString& type, const QString& user) const;
    bool canPostMessage(const QString& user) const;

    // Displayed messages (ChatRoomMessages.cpp).
    //! Ordered by time, then id; the cached list when there is one. Constant, so that a loop over
    //! it reads that list instead of detaching a copy of every message.
    const QList<ChatMessage> messages() const;
    bool wasRedacted(const QString& id) const;
    //! The displayed message an event id (possibly an edit) stands for.
    std::optional<QString> canonicalID(const QString& id) const;
    //! Replaced ids whose first version is not loaded, ascending.
    QStringList missingEditRoots() const;

    // Visible messages (ChatRoomVisible.cpp).
    //! Bookkeeping messages hidden, one message per execution and answer, answer segments
    //! merged; with `mergeTools` also one message per tool call and no bare completed ends.
    //! Kept under the message revision like `messages()`.
    VisibleMessages visibleMessages(bool mergeTools) const;
    QList<ChatMessage> timeline() const;
    std::optional<ChatMessage> lastDisplayMessage() const;
    //! The visible messages with the run facts of each, read once for the passes over them.
    struct CachedVisible {
        QUuid revision;
        VisibleMessages visible;
        //! The run facts of each visible message, by its index.
        QList<RunFacts> facts;
    };
    //! The visible messages with their run facts, kept under the message revision.
    CachedVisible visibleWithFacts(bool mergeTools) const;
    //! The messages added since `revision` when each shows as it is and changes how no other
    //! message shows; absent otherwise.
    std::optional<QList<ChatMessage>> plainAppends(const QUuid& revision) const;

    // Ingestion (ChatRoomIngestion.cpp).
    //! Events of a list that no one else holds are moved into the room, others copied.
    void ingest(QList<MatrixEvent> events);
    //! As `ingest`, leaving the events the room does not keep in `events`: their owner frees
    //! them where it likes.
    void ingestTaking(QList<MatrixEvent>& events);
    void ingestRoomState(const QList<MatrixEvent>& events);
    //! An older history page, newest first, requested with `from`.
    void prepend(const QList<MatrixEvent>& events, const std::optional<QString>& end,
                 const QString& from);
    void prepend(const MessagePage& page, const QString& from);
    void restoreOriginals(const QList<MatrixEvent>& events);
    //! Takes over the stored events of `cached` with the messages already derived from them,
    //! then stores this room's own events over them (the own one stays where both hold one);
    //! the messages are those a derivation of the merged events gives.
    void adoptEvents(ChatRoom cached);
    //! Keeps only `events`: those of the newest `count` messages with their edits, and every
    //! redaction. Without stop reports, which older messages may hold, the messages are the
    //! newest `count` of the list as it was; otherwise they are derived again.
    void keepNewest(qsizetype count, QHash<QString, MatrixEvent> events);
    //! The reset of a limited sync timeline: keeps only the events `keep` names.
    void resetForGap(const QSet<QString>& keep, const std::optional<QString>& previousBatch);

    // Reading position (ChatRoomReading.cpp).
    std::optional<QString> latestEventID() const;
    std::optional<QString> receiptEventID() const;
    QList<ChatMessage> reminders(const QString& user) const;
    std::optional<QString> latestMention(const QString& user) const;
    qint64 lastActivity() const;

    // Readers (ChatRoomReaders.cpp).
    QList<MessageReader> readers(const ChatMessage& message, const QSet<QString>& agents,
                                 const QSet<QString>& humans, bool includeUnconfirmed) const;
    QList<SupplementReceipt> supplementReceipts(const ChatMessage& message) const;
    //! The user's last message when an agent read it and has not answered yet.
    std::optional<ChatMessage> awaitingAssistantReply(const QList<ChatMessage>& messages,
                                                      const QString& user,
                                                      const QSet<QString>& agents) const;

private:
    struct CachedMessages {
        QUuid revision;
        QList<ChatMessage> messages;
        //! The revision this one only added messages to, from `appendedFrom` on.
        std::optional<QUuid> previous;
        qsizetype appendedFrom = 0;
        //! Index of the newest message by time of last change (-1 for none), once asked for.
        mutable std::optional<qsizetype> newest;
    };
    struct Target {
        QString agent;
        QString run;
    };
    struct CachedFacts {
        QUuid revision;
        QList<RunFacts> facts;
    };

    //! A revision that no other list of this process has.
    static QUuid newRevision();
    QSet<QString> removedIDs() const;
    QList<ChatMessage> deriveMessages() const;
    static bool showsAlone(const ChatMessage& message);
    //! The run facts of each of `messages()`, by its index; kept under the message revision.
    QList<RunFacts> messageFacts() const;
    CachedVisible deriveVisible(bool mergeTools) const;
    QHash<QString, QSet<QString>> missingOriginals() const;
    //! Makes room in the stored events and the cached list for what a large batch adds at once.
    void reserveFor(const QList<MatrixEvent>& events);
    //! Keeps `event` when it is a stored kind, moved from `owned` where that is given; whether
    //! it kept it.
    bool store(const MatrixEvent& event, MatrixEvent* owned);
    //! How a new stored event changes the cached list, told before it is stored: in one place,
    //! not at all, or only by a new derivation.
    struct Placement {
        enum Kind { Rederive, Unchanged, Insert, Replace, Remove } kind = Rederive;
        qsizetype index = 0;
        //! The id of the stored edit an inserted message shows with; empty for none.
        QString edit = QString();
    };
    Placement placementOf(const MatrixEvent& event) const;
    //! An original that stored edits name, arriving after them as a history page runs.
    Placement originalPlacement(const MatrixEvent& original) const;
    Placement editPlacement(const MatrixEvent& edit, const QString& original) const;
    Placement redactionPlacement(const QString& target) const;
    //! Where a message first shown at `time` under `id` stands in the cached list.
    qsizetype positionOf(qint64 time, const QString& id) const;
    void place(const Placement& placement, const MatrixEvent& event);
    void noteReferences(const MatrixEvent& event);
    void rebuildReferences();
    //! The membership changes of one batch, applied together once it is stored.
    struct MemberChanges;
    void ingestOne(const MatrixEvent& event, MemberChanges& changes);
    void applyMembers(MemberChanges& changes);
    void ingestSessionReceipt(const MatrixEvent& event);
    void ingestReadReceipts(const MatrixEvent& event);
    bool isUnread(const ChatMessage& message, const QString& user) const;
    std::optional<QString> readPosition(const QString& user, const ChatMessage& message) const;
    bool personHasRead(const QString& user, const ChatMessage& message,
                       const QString& current) const;
    QList<Target> supplementTargets(const ChatMessage& message) const;
    static QSet<QString> addressedUsers(const JSONObject& content,
                                        const QList<JSONObject>& audience);

    QHash<QString, MatrixEvent> m_events;
    std::optional<CachedMessages> m_cachedMessages;
    //! The visible messages of the cached list, without and with merged tools; a copy of the
    //! room takes them along, so no two threads ever share one.
    mutable std::array<std::optional<CachedVisible>, 2> m_cachedVisible;
    //! Read once per message revision, for both visible lists and the conversation rows.
    mutable std::optional<CachedFacts> m_cachedFacts;
    //! The cached list gained a message during this ingest and needs a new revision.
    bool m_appended = false;
    //! A stored event changed the cached list elsewhere than at its end, or not at all.
    bool m_rewritten = false;
    //! Ids that stored events redact or name as stopped: a new event with one of them can change
    //! other messages, so it takes a full derivation.
    QSet<QString> m_referencedIDs;
    //! The ids of the stored edits of each id.
    QMultiHash<QString, QString> m_edits;
    bool m_hasStopReports = false;
};
