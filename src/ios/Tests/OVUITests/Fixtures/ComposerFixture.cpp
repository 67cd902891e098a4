#include "ComposerFixture.h"

#include "Composer/Attachments.h"
#include "Conversation/Execution.h"

namespace {

std::optional<ChatMessage> newest(AppStore* store, const QString& room, const QString& sender,
                                  const QString& body) {
    if (!store)
        return std::nullopt;
    const auto found = store->matrix().rooms.constFind(room);
    if (found == store->matrix().rooms.constEnd())
        return std::nullopt;
    const QList<ChatMessage> messages = found->messages();
    for (auto message = messages.crbegin(); message != messages.crend(); ++message)
        if (message->sender == sender && message->body.contains(body))
            return *message;
    return std::nullopt;
}

} // namespace

QString ComposerFixture::content(AppStore* store, const QString& room, const QString& sender,
                                 const QString& body) const {
    const auto message = newest(store, room, sender, body);
    return message ? QString::fromUtf8(encodeJSON(message->content)) : QString();
}

QString ComposerFixture::eventID(AppStore* store, const QString& room, const QString& sender,
                                 const QString& body) const {
    const auto message = newest(store, room, sender, body);
    return message ? message->id : QString();
}

QString ComposerFixture::latestID(AppStore* store, const QString& room, const QString& sender,
                                  const QString& body) const {
    const auto message = newest(store, room, sender, body);
    return message ? message->latestID : QString();
}

int ComposerFixture::queued(AppStore* store, const QString& room) const {
    return store ? int(store->queues().value(room).size()) : 0;
}

int ComposerFixture::running(AppStore* store, const QString& room) const {
    return store ? int(store->active(room).size()) : 0;
}

bool ComposerFixture::holds(AppStore* store, const QString& room) const {
    return store && store->matrix().rooms.contains(room);
}

void ComposerFixture::open(AppStore* store, const QString& room, const QString& name) const {
    if (store)
        store->setPath({Route::room({room, name, {}, {}, {}, false})});
}

void ComposerFixture::setDraft(AppStore* store, const QString& key,
                               const QVariantMap& fields) const {
    if (!store)
        return;
    Draft draft;
    draft.setText(fields.value(QStringLiteral("text")).toString());
    if (const QString name = fields.value(QStringLiteral("attachment")).toString(); !name.isEmpty())
        draft.attachment = Attachments::named(
            name, QByteArray(fields.value(QStringLiteral("bytes"), 2048).toInt(), 'x'));
    if (fields.contains(QStringLiteral("upload")))
        draft.uploadPercent = fields.value(QStringLiteral("upload")).toInt();
    if (fields.value(QStringLiteral("failed")).toBool()) {
        draft.failed = true;
        draft.failedRoute = SendRoute::message();
        draft.deliveryError = fields.value(QStringLiteral("error")).toString();
    }
    if (fields.contains(QStringLiteral("reply")))
        draft.reply = fields.value(QStringLiteral("reply")).toString();
    store->changeDrafts([&](QMap<QString, Draft>& drafts) { drafts.insert(key, draft); });
}

void ComposerFixture::setQueue(AppStore* store, const QString& room, const QString& agent,
                               const QStringList& texts, int failed) const {
    if (!store)
        return;
    QList<QueuedMessage> queue;
    for (const QString& text : texts) {
        QueuedMessage message;
        message.id = newTransactionID();
        message.waitingFor = Execution{agent, "r1", "running", false, true, true, false, {}, {}};
        message.text = text;
        if (queue.size() < failed)
            message.failedRoute = SendRoute::message();
        queue.append(message);
    }
    store->changeQueues([&](auto& queues) { queues.insert(room, queue); });
}
