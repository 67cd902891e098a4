#pragma once

#include "Room/MatrixEvent.h"
#include "Room/RunProcess.h"
#include "JSON/JSONValue.h"

#include <QMap>
#include <QString>

#include <optional>

//! One displayed message of a room, built from its first event and its newest valid edit.
//! Identified by `id`; it has no equality of its own.
struct ChatMessage {
    //! Event id of the first event, the one that edits replace.
    QString id;
    QString sender;
    //! Server time of the first event, milliseconds.
    qint64 timestamp = 0;
    QString body;
    //! Event id of the newest applied edit; `id` when no edit applies.
    QString latestID;
    //! Server time of the newest applied edit; `timestamp` when no edit applies.
    qint64 updatedAt = 0;
    bool stopped = false;
    //! Tool times per run-block index, recovered from the first version of an edited run message.
    QMap<int, JSONObject> recoveredTiming;
    //! The edit's "m.new_content" or the first event's content, with the first event's relation.
    JSONObject content;
    //! The relations of `content`, read where the message is built.
    KeptRelations relations = {};

    //! The message `first` shows with `edit` (its newest applicable edit, if any), before stops.
    static ChatMessage shown(const MatrixEvent& first, const MatrixEvent* edit);

    std::optional<QString> replyID() const;
    std::optional<QString> threadID() const;
    //! As `explicitReply` of the content.
    std::optional<QString> explicitReplyID() const;
    //! Reads the relations of `content` again unless those kept are its own.
    void keepRelations() {
        if (!relations.keeps(content))
            relations = KeptRelations(content);
    }

    //! The content of an outgoing edit of `event`; callers add mentions and the like.
    static JSONObject editContent(const QString& event, const QString& text);

    // Run accessors (RunContent.cpp).
    std::optional<QString> runID() const;
    QList<JSONObject> blocks() const;
    bool streaming() const;
    void recoverToolTiming(const MatrixEvent& first);
    //! "com.orvanta.execution" when it is an object.
    std::optional<JSONObject> execution() const;
    //! The agent's final answer of a run (not streaming, not a preview, real text).
    bool finalAnswer() const;
    //! As `finalAnswer`, over this message's own `blocks()` and `streaming()` read beforehand.
    bool finalAnswer(const QList<JSONObject>& blocks, bool streaming) const;
    //! A finished plain-text reply of a run to a task or chat request.
    bool publishedRunReply() const;
    bool publishedRunReply(const QList<JSONObject>& blocks, bool streaming) const;
    //! The coordination notice by which an agent's digest wakes the assistant.
    bool assistantWake() const;
    //! The task id an assignment or task-status notice names.
    std::optional<QString> assignment() const;
    //! The run blocks cut into standalone blocks and processes of thinking and tool steps.
    QList<RunSegment> segments() const;
    QList<RunSegment> segments(const QList<JSONObject>& blocks) const;

    // Two-party addressing.
    std::optional<QString> redundantAssistantRecipient(const std::optional<QString>& user,
                                                       const std::optional<QString>& peer) const;
    QString hidingAssistantAddress(const QString& text,
                                   const std::optional<QString>& recipient) const;
    //! Until when a wait for a reply is shown: 30 seconds after the message, milliseconds.
    qint64 assistantWaitDeadline() const { return timestamp + 30000; }
};

//! The id an explicit reply answers; none for thread fallbacks and edits.
std::optional<QString> explicitReply(const JSONObject& content);
//! "body" without the reply fallback quote of an explicit reply.
QString replyDisplayBody(const JSONObject& content);
