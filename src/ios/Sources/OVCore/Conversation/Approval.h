#pragma once

#include "Room/ChatMessage.h"
#include "JSON/JSONValue.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

//! State of a tool approval or an ask-user request.
enum class DecisionStatus { Pending, Submitted, Approved, Rejected, Answered, Expired, Cancelled };

QString rawValue(DecisionStatus status);
std::optional<DecisionStatus> decisionStatusFromRawValue(const QString& raw);

//! A tool-approval request ("org.orvanta.approval") posted by an agent of the room.
struct Approval {
    //! Event id of the current version of the request message.
    QString sourceVersion;
    //! roomID/sender/runtime/contextID/requestID.
    QString id;
    QString eventID;
    QString roomID;
    QString sender;
    QString tool;
    QString parameters;
    std::optional<QString> severity;
    std::optional<QString> riskDetails;
    QString runtime;
    QString requestID;
    QString contextID;
    //! Deadline, milliseconds since the epoch.
    std::optional<double> expiresAt;
    //! The request asks for a "com.orvanta.answer" reply instead of a runtime command.
    bool structuredReply = false;

    bool operator==(const Approval&) const = default;

    //! The pending request a message carries. Only messages of `agents` count: anyone else
    //! could post a copy of a real request and have the person approve it unknowingly.
    static std::optional<Approval> from(const ChatMessage& message, const QString& roomID,
                                        const QSet<QString>& agents);
    //! Whether a later message of the same agent concerns this request.
    bool matches(const ChatMessage& message) const;
    DecisionStatus status(const QList<ChatMessage>& messages, const QString& user, bool submitted,
                          qint64 now) const;
    //! The deadline is set and not later than `now`.
    bool expired(qint64 now) const;
    //! The chat command that decides the request in the syntax of its runtime.
    QString command(bool approve) const;
    //! "com.orvanta.answer" and the reply relation to the request.
    JSONObject answerContent(bool approve, const QString& actor) const;
};

//! Whether a text is a well-formed request or context identifier.
bool isValidIdentifier(const QString& text, bool colon);
//! The answer layout shared by approvals and questions: the answer object and the reply.
JSONObject answerMessageContent(const JSONObject& answer, const QString& requestEvent);
//! The "com.orvanta.answer" of `message` when it is `user`'s answer to the request.
std::optional<JSONObject> submittedAnswer(const ChatMessage& message, const QString& user,
                                          const QString& request, const QString& event,
                                          const QString& agent);
