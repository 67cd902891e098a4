#include "Messages/MessageHeader.h"

#include "Wire/WireNames.h"

std::optional<QString> messageHeaderStatus(const ChatMessage& message, bool process,
                                           const std::optional<QString>& receipt) {
    if (receipt)
        return receipt;
    if (process)
        return std::nullopt;
    if (message.streaming())
        return QStringLiteral("正在输出…");
    const JSONObject& content = message.content;
    if (message.stopped && !message.execution() &&
        (content.value(wire::key::answerPreview).boolean() == true ||
         content.value(QStringLiteral("msgtype")).string() == wire::msgtype::text))
        return QStringLiteral("已停止");
    return std::nullopt;
}

QString messageHeaderSpoken(const QString& name, const QString& dateTime,
                            const std::optional<QString>& status,
                            const std::optional<QString>& elapsed) {
    QStringList parts{name, dateTime};
    if (status)
        parts << *status;
    if (elapsed)
        parts << *elapsed;
    return parts.join(QStringLiteral("、"));
}

std::optional<QString> visibleQuoteID(const ChatMessage& message, bool isAgent) {
    const std::optional<QString> candidate = message.explicitReplyID();
    if (!candidate)
        return std::nullopt;
    const std::optional<QString> run = message.runID();
    if (run && !run->isEmpty()) {
        if (!isAgent)
            return candidate;
    } else {
        const std::optional<QString> transaction =
            message.content.value(wire::key::replyTxn).string();
        if (!isAgent || !transaction || !transaction->startsWith(u"matrix-reply:"))
            return candidate;
    }
    // An agent's reply relation shows only when the message really quotes.
    const auto startsWith = [&](const QString& key, const QString& prefix) {
        return message.content.value(key).string().value_or(QString()).startsWith(prefix);
    };
    if (message.threadID() || startsWith(QStringLiteral("body"), QStringLiteral("> <@")) ||
        startsWith(QStringLiteral("formatted_body"), QStringLiteral("<mx-reply>")))
        return candidate;
    return std::nullopt;
}

QStringList mentionedUsers(const ChatMessage& message) {
    const JSONValue mentions = message.content.value(wire::key::mentions);
    const JSONObject* object = mentions.object();
    return object ? object->value(QStringLiteral("user_ids")).strings() : QStringList();
}
