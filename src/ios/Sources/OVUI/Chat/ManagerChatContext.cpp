#include "Chat/ManagerChatContext.h"

#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

namespace {

const Assistant* defaultManager(const AppStore& store, const QString& room) {
    for (const Assistant& manager : store.managers())
        if (manager.name == u"default"_s)
            return manager.roomID == room ? &manager : nullptr;
    return nullptr;
}

bool usableRoom(const AppStore& store, const QString& room) {
    const auto found = store.matrix().rooms.constFind(room);
    return found != store.matrix().rooms.constEnd() && !found->encrypted &&
           !store.readOnly().contains(room);
}

} // namespace

bool ManagerChatContext::stillActive(const AppStore* store, const QUuid& session,
                                     const QString& room, const QString& manager) {
    if (!store || !store->session() || store->session()->id() != session || !store->profile() ||
        store->profile()->permissionLevel != 1 || !usableRoom(*store, room))
        return false;
    const Assistant* found = defaultManager(*store, room);
    return found && found->matrixUserID == manager;
}

std::optional<ManagerChatContext> ManagerChatContext::make(AppStore* store, const QString& room) {
    if (!store || !store->session() || !store->profile() ||
        store->profile()->permissionLevel != 1 || !usableRoom(*store, room))
        return std::nullopt;
    const Assistant* found = defaultManager(*store, room);
    const QString user = store->session()->userID();
    if (!found || !found->matrixUserID || !found->matrixUserID->startsWith(u'@') ||
        !found->matrixUserID->contains(u':') || *found->matrixUserID == user)
        return std::nullopt;
    const QUuid id = store->session()->id();
    const QString manager = *found->matrixUserID;
    QPointer<AppStore> watched(store);
    return ManagerChatContext{
        *store->session(), room, manager, &store->api(),
        [watched, id, room, manager] { return stillActive(watched, id, room, manager); }};
}

QString ManagerChatContext::key() const {
    return session.id().toString(QUuid::WithoutBraces) + u'|' + room + u'|' + manager;
}

QMap<QString, SecureInputMarker>
ManagerChatContext::markers(const QList<ChatMessage>& messages) const {
    QMap<QString, SecureInputMarker> found;
    QSet<QString> seen;
    for (const ChatMessage& message : messages) {
        const auto marker = SecureInputMarker::from(message, manager, session.userID());
        if (!marker || seen.contains(marker->id))
            continue;
        seen.insert(marker->id);
        found.insert(message.id, *marker);
    }
    return found;
}
