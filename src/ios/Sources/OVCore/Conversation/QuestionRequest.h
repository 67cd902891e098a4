#pragma once

#include "Conversation/Approval.h"
#include "Room/ChatMessage.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

//! One question of an ask-user request.
struct HumanQuestion {
    struct Option {
        QString id;
        QString label;
        std::optional<QString> detail;
        bool recommended = false;
        bool operator==(const Option&) const = default;
    };

    QString id;
    QString text;
    QList<Option> options;
    bool multiSelect = false;
    bool operator==(const HumanQuestion&) const = default;
};

//! An ask-user request: a "confirmation" run block of an agent of the room.
struct QuestionRequest {
    //! The body and content of an answer message.
    struct Response {
        QString body;
        JSONObject content;
    };

    QString sourceVersion;
    int blockIndex = 0;
    //! `expiresAt`, else the message time plus 30 minutes.
    double responseDeadline = 0;
    //! Options preselected when the card opens, by question id.
    QMap<QString, QSet<QString>> initialChoices;
    QString requestID;
    QString roomID;
    QString eventID;
    QString sender;
    QList<HumanQuestion> questions;
    std::optional<QString> requestedOf;
    std::optional<double> expiresAt;

    bool operator==(const QuestionRequest&) const = default;

    QString id() const { return roomID + u'/' + sender + u'/' + requestID; }

    //! The requests of a message's run blocks, in block order. Only messages of `agents` count
    //! (see `Approval::from`).
    static QList<QuestionRequest> parse(const ChatMessage& message, const QString& roomID,
                                        const QSet<QString>& agents);
    bool expired(qint64 now) const;
    bool canAnswer(const QString& user, bool admin) const;
    //! The status of the agent's later block that settles the request, if any.
    std::optional<DecisionStatus> settlement(const QList<ChatMessage>& messages) const;
    bool resolved(const QList<ChatMessage>& messages) const {
        return settlement(messages).has_value();
    }
    DecisionStatus status(const QList<ChatMessage>& messages, const QString& user, bool submitted,
                          qint64 now) const;
    //! The answer message, or none when the choice is not acceptable or the request expired.
    std::optional<Response> response(const QHash<QString, QSet<QString>>& selected,
                                     const QHash<QString, QString>& custom, const QString& actor,
                                     qint64 now) const;
};
