#include "ComposerFixture.h"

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

int ComposerFixture::queued(AppStore* store, const QString& room) const {
    return store ? int(store->queues().value(room).size()) : 0;
}

int ComposerFixture::running(AppStore* store, const QString& room) const {
    return store ? int(store->active(room).size()) : 0;
}
