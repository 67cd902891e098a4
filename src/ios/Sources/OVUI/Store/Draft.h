#pragma once

#include "Conversation/Execution.h"
#include "Store/ChatMention.h"
#include "Tasks/Dashboard.h"
#include "JSON/JSONValue.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

//! The one file attached to a draft; `mediaURI` is set once it is uploaded.
struct Attachment {
    QUuid id;
    QString name;
    QString mime;
    QByteArray data;
    std::optional<QString> mediaURI;
    bool operator==(const Attachment&) const = default;
};

//! How a draft leaves: as a plain room message, or as a supplement into running executions.
struct SendRoute {
    struct Supplement {
        Execution first;
        QList<Execution> others;
        bool operator==(const Supplement&) const = default;
    };
    //! None is a plain message.
    std::optional<Supplement> supplement;

    static SendRoute message() { return {}; }
    static SendRoute to(Execution first, QList<Execution> others = {}) {
        return {Supplement{std::move(first), std::move(others)}};
    }
    //! A supplement to a group run travels as a group-control event; its echo differs.
    bool group() const { return supplement && supplement->first.group; }

    bool operator==(const SendRoute&) const = default;
};

//! The composer state of one room or thread, kept in the store so that it survives the screen.
class Draft {
public:
    //! The composer state saved when an edit began.
    struct BeforeEdit {
        QString text;
        QList<ChatMention> inlineMentions;
        std::optional<QString> mention;
        std::optional<QString> reply;
        bool operator==(const BeforeEdit&) const = default;
    };

    Draft();

    QList<TeamFile> references;
    std::optional<Attachment> attachment;
    const QString& text() const { return m_text; }
    //! Drops the inline mentions whose token no longer stands as a whole word in the text.
    void setText(QString text);
    QList<ChatMention> inlineMentions;
    std::optional<QString> mention;
    std::optional<QString> reply;
    std::optional<QString> edit;
    std::optional<BeforeEdit> beforeEdit;
    QString transaction;
    bool failed = false;
    std::optional<QString> deliveryError;
    std::optional<SendRoute> failedRoute;
    std::optional<Execution> failedQueue;
    std::optional<QUuid> reading;
    std::optional<int> uploadPercent;

    //! Inline mention ids in order, then `mention` when not among them.
    QStringList targets() const;
    bool busy() const { return reading || uploadPercent; }
    bool canBeginEditing() const;
    //! Whether the route or selection now differs from what the failed attempt went to.
    bool changedTarget(const SendRoute& route, const std::optional<Execution>& selected) const;
    //! The composer after a sent edit; none when no edit was begun.
    std::optional<Draft> restoredDraft() const;

    bool operator==(const Draft&) const = default;

private:
    QString m_text;
};

//! A message waiting behind an execution of the room; sent under its `id`.
struct QueuedMessage {
    QString id;
    Execution waitingFor;
    QString text;
    std::optional<QString> mention;
    JSONObject extra;
    std::optional<SendRoute> failedRoute;
    std::optional<QString> deliveryError;

    bool failed() const { return failedRoute.has_value(); }
    bool operator==(const QueuedMessage&) const = default;
};

//! The store keeps drafts under "room|thread", the thread empty for the room itself.
QString draftKey(const QString& room, const std::optional<QString>& thread);
//! Whether the draft under `key` is one of `room` or of one of its threads.
bool isDraftOf(const QString& key, const QString& room);

//! A fresh transaction id: canonical upper-case UUID text.
QString newTransactionID();

//! Whether `token` stands in `text` as a whole word: at the start or after whitespace, and not
//! running on into a word character or one of ".", ":", "=", "+", "/", "-".
bool standsAsWord(const QString& text, const QString& token);
