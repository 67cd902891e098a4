#pragma once

#include "Messages/MarkdownText.h"
#include "Store/ChatMention.h"

#include <QMap>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

//! What the mention renderer knows of the text shown: the room's members and the ids the
//! message addresses. The default knows nobody and leaves every text as it is.
class MessageMentions {
    Q_GADGET
    QML_VALUE_TYPE(messageMentions)

public:
    static constexpr auto kScheme = "orvanta-mention";

    //! Matrix user id → display name.
    QMap<QString, QString> members;
    //! The message's "m.mentions" ids, in order (the word `explicit` is taken in C++).
    QStringList addressed;

    //! "@" tokens as people and agents write them: not after a letter, digit, ".", "_" or "/",
    //! an optional server name with port, and no word-like character right after.
    static const QRegularExpression& pattern();

    //! Every resolvable token replaced by a coloured member link; tokens inside links or code
    //! stay as written.
    MarkdownText render(const MarkdownText& text) const;
    //! The member a link written by `render` stands for; none for other links and for ids that
    //! are neither members nor addressed.
    std::optional<ChatMention> member(const QUrl& url) const;
    //! The addressed ids the text does not name, in order, each once.
    QStringList missing(const QString& text) const;
    //! The link `render` writes for a member; invalid when none can be formed.
    static QUrl link(const QString& id);

    bool operator==(const MessageMentions&) const = default;

private:
    std::optional<ChatMention> resolve(const QString& token) const;
    std::optional<QString> resolveID(const QString& token) const;
    QString displayName(const QString& id) const;
};
