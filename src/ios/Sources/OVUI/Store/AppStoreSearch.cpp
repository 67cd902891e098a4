#include "Store/AppStore.h"

AccountSession AppStore::searchSession(const QString& room) const {
    const auto found = m_matrix.rooms.constFind(room);
    if (!m_session || !allowsRoom(room) || found == m_matrix.rooms.constEnd() || found->encrypted ||
        m_readOnly.contains(room))
        throw APIError::http(403, QStringLiteral("无法检索此会话。"));
    return *m_session;
}

QCoro::Task<AppStore::SearchPage> AppStore::searchSupplements(QString room, QString from,
                                                              std::stop_token stop) {
    const AccountSession session = searchSession(room);
    SearchPage page = co_await m_api->searchSupplements(session, room, from, stop);
    if (searchSession(room).id() != session.id())
        throw TransportError::cancelled();
    co_return page;
}

QCoro::Task<AppStore::SearchPage> AppStore::searchMessages(QString room, QString term,
                                                           std::optional<QString> next,
                                                           QList<MatrixEvent> previous,
                                                           std::stop_token stop) {
    const AccountSession session = searchSession(room);
    const ChatRoom stored = *m_matrix.rooms.constFind(room);
    const SearchPage page = co_await m_api->searchMessages(session, room, term, next, 50, stop);
    QList<MatrixEvent> found = previous + page.events;
    ChatRoom scratch(room);
    scratch.ingest(found);
    QStringList missing;
    for (const QString& id : scratch.missingEditRoots())
        if (!stored.events().contains(id) && !stored.wasRedacted(id))
            missing.append(id);
    auto sameSession = [this, room, session] {
        if (searchSession(room).id() != session.id())
            throw TransportError::cancelled();
        return true;
    };
    if (const auto originals = co_await fetchOriginals(session, room, missing, sameSession, stop))
        found += *originals;
    sameSession();
    co_return SearchPage{found, page.next};
}
