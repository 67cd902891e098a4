#include "StoreFixture.h"

#include "JSONDecoding.h"
#include "StoreSupport.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

CannedReply answer(const RecordedRequest& request) {
    const QByteArray path = request.path();
    if (request.method == "POST" && path.contains("/join/")) {
        const QString room = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
        return {200, {}, encodeJSON({{"room_id", room}})};
    }
    return {500, {}, R"({"errcode":"M_UNKNOWN","error":"fixture"})"};
}

template <class T> QList<T> decoded(const QVariantList& list) {
    return decodeJSON<QList<T>>(
        QJsonDocument::fromVariant(QVariant(list)).toJson(QJsonDocument::Compact));
}

} // namespace

StoreFixture::StoreFixture(QObject* parent) : QObject(parent), m_server(answer) {
    m_store = std::make_unique<AppStore>(
        sessionFor(QStringLiteral("@zhangwei:orvanta.local"), m_server.address()),
        std::make_unique<APIClient>(), std::make_unique<MemoryVault>(), nullptr);
}

StoreFixture::~StoreFixture() = default;

void StoreFixture::invite(const QString& room, const QString& name, const QString& inviter) {
    m_store->changeMatrix([&](MatrixState& matrix) {
        matrix.invites.insert(room, name);
        if (inviter.isEmpty())
            matrix.inviters.remove(room);
        else
            matrix.inviters.insert(room, inviter);
    });
}

void StoreFixture::failInvite(const QString& room, const QString& text) {
    QMap<QString, QString> errors = m_store->inviteErrors();
    errors.insert(room, text);
    m_store->setInviteErrors(std::move(errors));
}

bool StoreFixture::invited(const QString& room) const {
    return m_store->matrix().invites.contains(room);
}

bool StoreFixture::responding(const QString& room) const {
    return m_store->respondingToInvites().contains(room);
}

void StoreFixture::join(const QString& room, const QString& name, const QVariantMap& members) {
    ChatRoom chat(room, name);
    for (auto member = members.cbegin(); member != members.cend(); ++member)
        chat.members.insert(member.key(), member.value().toString());
    m_store->changeMatrix([&](MatrixState& matrix) { matrix.rooms.insert(room, chat); });
}

void StoreFixture::setTeams(const QVariantList& teams) {
    m_store->setTeams(decoded<Team>(teams));
}

void StoreFixture::setWorkers(const QVariantList& workers) {
    m_store->setWorkers(decoded<Assistant>(workers));
}
