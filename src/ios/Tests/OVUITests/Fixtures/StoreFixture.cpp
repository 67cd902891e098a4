#include "StoreFixture.h"

#include "Support/StoreSupport.h"
#include "Traces/TaskTraceReport.h"
#include "JSON/JSONDecoding.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

namespace {

template <class T> QList<T> decoded(const QVariantList& list) {
    return decodeJSON<QList<T>>(
        QJsonDocument::fromVariant(QVariant(list)).toJson(QJsonDocument::Compact));
}

} // namespace

CannedReply StoreFixture::answer(const RecordedRequest& request) const {
    const QByteArray path = request.path();
    for (auto state = m_roomStates.cbegin(); state != m_roomStates.cend(); ++state)
        if (request.method == "GET" &&
            QUrl::fromPercentEncoding(path).endsWith("/task-rooms/" + state.key() + "/archive"))
            return {200, {{"Content-Type", "application/json"}}, state.value()};
    if (request.method == "POST" && path.contains("/join/")) {
        const QString room = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
        return {200, {}, encodeJSON({{"room_id", room}})};
    }
    return {500, {}, R"({"errcode":"M_UNKNOWN","error":"fixture"})"};
}

StoreFixture::StoreFixture(QObject* parent)
    : QObject(parent),
      m_server([this](const RecordedRequest& request) { return answer(request); }) {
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

// ---- Home pages ----

void StoreFixture::connect(const QString& name, int permissionLevel) {
    m_store->setProfile(Profile{name, permissionLevel, std::nullopt});
    m_store->changeMatrix([](MatrixState& matrix) { matrix.nextBatch = QStringLiteral("s1"); });
}

void StoreFixture::setManagers(const QVariantList& managers) {
    m_store->setManagers(decoded<Assistant>(managers));
}

QString StoreFixture::say(const QString& room, const QString& sender, const QString& body,
                          int minutesAgo) {
    return post(room, sender, {{"msgtype", "m.text"}, {"body", body}}, minutesAgo);
}

QString StoreFixture::share(const QString& room, const QString& sender, const QString& name,
                            const QString& kind, int minutesAgo) {
    const QString mime =
        kind == u"m.image" ? QStringLiteral("image/png") : QStringLiteral("text/plain");
    return post(room, sender,
                {{"msgtype", kind},
                 {"body", name},
                 {"url", "mxc://orvanta.local/" + name},
                 {"info", JSONObject{{"size", 44}, {"mimetype", mime}, {"w", 40}, {"h", 30}}}},
                minutesAgo);
}

QString StoreFixture::sayInThread(const QString& room, const QString& sender, const QString& body,
                                  int minutesAgo, const QString& root) {
    return post(room, sender,
                {{"msgtype", "m.text"},
                 {"body", body},
                 {"m.relates_to", JSONObject{{"rel_type", "m.thread"}, {"event_id", root}}}},
                minutesAgo);
}

QString StoreFixture::post(const QString& room, const QString& sender, const JSONObject& content,
                           int minutesAgo) {
    MatrixEvent event;
    event.event_id = u'$' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    event.sender = sender;
    event.room_id = room;
    event.type = QStringLiteral("m.room.message");
    event.origin_server_ts = double(m_store->clock().now() - qint64(minutesAgo) * 60'000);
    event.content = content;
    m_store->changeMatrix([&](MatrixState& matrix) {
        auto found = matrix.rooms.find(room);
        if (found != matrix.rooms.end())
            found->ingest({event});
    });
    return event.event_id.value_or(QString());
}

void StoreFixture::encrypt(const QString& room) {
    m_store->changeMatrix([&](MatrixState& matrix) {
        auto found = matrix.rooms.find(room);
        if (found != matrix.rooms.end())
            found->encrypted = true;
    });
}

void StoreFixture::setReadOnly(const QString& room) {
    QSet<QString> rooms = m_store->readOnly();
    rooms.insert(room);
    m_store->setReadOnly(rooms);
}

void StoreFixture::showRoom(const QString& room, const QString& name) {
    m_store->setPath({Route::room({room, name, {}, {}, {}, false})});
}

void StoreFixture::setCounts(const QString& room, int unread, int highlights) {
    m_store->changeMatrix([&](MatrixState& matrix) {
        auto found = matrix.rooms.find(room);
        if (found == matrix.rooms.end())
            return;
        found->unread = unread;
        found->highlights = highlights;
    });
}

void StoreFixture::attach(const QString& draftKey, const QString& name, const QString& mime,
                          const QString& text) {
    m_store->changeDrafts([&](QMap<QString, Draft>& drafts) {
        if (name.isEmpty())
            drafts[draftKey].attachment.reset();
        else
            drafts[draftKey].attachment =
                Attachment{QUuid::createUuid(), name, mime, text.toUtf8(), std::nullopt};
    });
}

QStringList pathText(const AppStore& store) {
    QStringList routes;
    for (const Route& route : store.path()) {
        if (const auto* room = route.destination())
            routes.append(QStringLiteral("room:") + room->id);
        else if (const auto* team = std::get_if<Route::Team>(&route.value))
            routes.append(QStringLiteral("team:") + team->name);
        else if (const auto* task = std::get_if<Route::Task>(&route.value))
            routes.append(QStringLiteral("task:") + task->id);
    }
    return routes;
}

QStringList StoreFixture::path() const {
    return pathText(*m_store);
}

void StoreFixture::clearPath() {
    m_store->setPath({});
}

// ---- Board, archived rooms and traces ----

void StoreFixture::setTasks(const QVariantList& tasks) {
    QList<BoardTask> board;
    for (const QVariant& entry : tasks) {
        const QVariantMap map = entry.toMap();
        BoardTask task;
        const QString team = map.value("team").toString();
        task.projectID = map.value("project").toString();
        task.taskID = map.value("task").toString();
        task.id = team + u'/' + task.projectID + u'/' + task.taskID;
        task.teamID = team.isEmpty() ? std::nullopt : std::optional(team);
        task.title = map.value("title").toString();
        task.projectTitle = map.value("projectTitle").toString();
        task.status = map.value("status").toString();
        task.assignee = map.value("assignee").toString();
        if (map.contains("room"))
            task.roomID = map.value("room").toString();
        board.append(task);
    }
    m_store->setTasks(board);
}

void StoreFixture::setArchived(const QVariantList& rooms) {
    m_store->setArchived(decoded<ArchivedRoomList::Room>(rooms));
}

void StoreFixture::setRoomState(const QString& room, bool archived, bool canArchive,
                                bool canDelete) {
    m_roomStates.insert(room, encodeJSON({{"is_task_room", true},
                                          {"archived", archived},
                                          {"can_archive", canArchive},
                                          {"can_delete", canDelete}}));
}

void StoreFixture::refresh() {
    m_store->refresh();
}

QVariant StoreFixture::traceReport(const QVariantMap& document, const QString& task) const {
    try {
        const QByteArray json = QJsonDocument::fromVariant(document).toJson();
        return QVariant::fromValue(
            TaskTraceReport(JSONValue::decode(json), task, std::nullopt, std::nullopt));
    } catch (...) {
        return {};
    }
}

// ---- Team page ----

QString StoreFixture::openedRoomName() const {
    if (m_store->path().isEmpty())
        return {};
    const RoomDestination* room = m_store->path().last().destination();
    return room ? room->name : QString();
}
