#include "Store/AppStore.h"

#include "Conversation/Execution.h"
#include "Errors/Attempt.h"
#include "Room/ChatMessage.h"
#include "Tasks/Dashboard.h"
#include "Wire/WireNames.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>

namespace {

const QString kStale = QStringLiteral("执行状态已更新，请重新确认目标。");

const JSONObject* member(const JSONObject& object, const QString& key) {
    const auto found = object.constFind(key);
    return found == object.constEnd() ? nullptr : found->object();
}

//! "@localpart " of a user id: its first non-empty piece after the sigil, split at ":".
QString mentionPrefix(const QString& target) {
    const QStringList pieces = target.mid(1).split(u':', Qt::SkipEmptyParts);
    return u'@' + (pieces.isEmpty() ? target : pieces.first()) + u' ';
}

QStringList mentionedIDs(const JSONObject& content) {
    QStringList ids;
    if (const JSONObject* mentions = member(content, wire::key::mentions))
        ids += mentions->value(QStringLiteral("user_ids")).strings();
    if (const JSONObject* edited = member(content, wire::key::newContent))
        if (const JSONObject* mentions = member(*edited, wire::key::mentions))
            ids += mentions->value(QStringLiteral("user_ids")).strings();
    return ids;
}

//! Every reference must still resolve, and exactly as sent: a partly resolved list would tell
//! the agent of fewer files than the person chose.
bool validFileReferences(const JSONObject& content, const QList<Team>& teams) {
    const auto value = content.constFind(TeamFile::contentKey());
    if (value == content.constEnd())
        return true;
    const QList<TeamFile> resolved = TeamFile::references(*value, teams);
    return !resolved.isEmpty() && TeamFile::payload(resolved) == *value;
}

void setAudience(JSONObject& content, const std::optional<JSONValue>& audience) {
    if (audience)
        content.insert(wire::key::readAudience, *audience);
    else
        content.remove(wire::key::readAudience);
}

} // namespace

// ---- Current executions ----

QList<Execution> AppStore::latest(const QString& room) const {
    const auto found = m_matrix.rooms.constFind(room);
    if (!m_session || !allowsRoom(room) || m_readOnly.contains(room) ||
        found == m_matrix.rooms.constEnd() || found->encrypted)
        return {};
    const QSet<QString> agents = agentIDs();
    const QString user = m_session->userID();
    const auto revision = found->messageRevision();
    const QList<QString> memberIDs = found->members.keys();
    if (const auto& snapshot = m_executionSnapshot;
        snapshot && snapshot->room == room && revision && snapshot->revision == *revision &&
        snapshot->user == user && snapshot->agents == agents &&
        snapshot->members.size() == memberIDs.size() &&
        std::all_of(memberIDs.begin(), memberIDs.end(),
                    [&](const QString& id) { return snapshot->members.contains(id); }))
        return snapshot->runs;
    const QList<Execution> runs = latestExecutions(*found, user, agents);
    if (revision)
        m_executionSnapshot = ExecutionSnapshot{
            room, *revision, user, QSet<QString>(memberIDs.begin(), memberIDs.end()), agents, runs};
    return runs;
}

QList<Execution> AppStore::active(const QString& room) const {
    QList<Execution> running;
    for (const Execution& execution : latest(room))
        if (execution.status == QLatin1String("running") ||
            execution.status == QLatin1String("stopping"))
            running.append(execution);
    return running;
}

StopRequest AppStore::stopRequest(const Execution& execution, const QString& room) const {
    const auto found = m_matrix.rooms.constFind(room);
    if (!m_session || found == m_matrix.rooms.constEnd())
        return StopRequest::None;
    std::optional<QString> pending;
    if (const auto stops = m_pendingStops.constFind(room); stops != m_pendingStops.constEnd())
        if (const auto id = stops->constFind(execution.id()); id != stops->constEnd())
            pending = *id;
    return ::stopRequest(*found, execution, m_session->userID(), pending);
}

// ---- Read audience ----

QSet<QString> AppStore::humanIDs() const {
    QSet<QString> ids;
    for (const Team& team : m_teams)
        if (team.admin && team.admin->matrixUserId)
            ids.insert(*team.admin->matrixUserId);
    for (const Team& team : m_teams)
        for (const JSONValue& human : team.humanMembers.value_or(JSONArray()))
            if (const JSONObject* object = human.object())
                if (const auto id = object->value(QStringLiteral("matrixUserId")).string())
                    ids.insert(*id);
    if (m_session)
        ids.insert(m_session->userID());
    return ids;
}

std::optional<JSONValue> AppStore::readAudience(const ChatRoom& room,
                                                const JSONObject& content) const {
    if (!room.hasMemberState || !m_session || !room.members.contains(m_session->userID()))
        return std::nullopt;
    if (const JSONObject* relation = member(content, wire::key::relatesTo);
        relation && relation->value(QStringLiteral("rel_type")).string() == wire::rel::replace)
        return std::nullopt;
    if (const JSONObject* control = member(content, wire::key::control);
        control && control->value(QStringLiteral("action")).string() == QStringLiteral("stop"))
        return std::nullopt;
    const QSet<QString> agents = agentIDs();
    const QSet<QString> humans = humanIDs();
    JSONArray members;
    // QMap keys are already in ascending order of the ids.
    for (auto entry = room.members.cbegin(); entry != room.members.cend(); ++entry) {
        const QString kind = agents.contains(entry.key())   ? QStringLiteral("agent")
                             : humans.contains(entry.key()) ? QStringLiteral("human")
                                                            : QStringLiteral("member");
        members.append(JSONObject{{QStringLiteral("user_id"), entry.key()},
                                  {QStringLiteral("display_name"), entry.value()},
                                  {QStringLiteral("kind"), kind}});
    }
    return JSONObject{{QStringLiteral("version"), 1}, {QStringLiteral("members"), members}};
}

// ---- Send route ----

SendRoute AppStore::sendRoute(const Draft& draft, const QString& room,
                              const std::optional<Execution>& selected) const {
    if (draft.edit || draft.text().trimmed().startsWith(u'/'))
        return SendRoute::message();
    const QStringList targets = draft.targets();
    QList<Execution> candidates;
    if (targets.size() < 2) {
        if (!selected)
            return SendRoute::message();
        candidates.append(*selected);
    } else {
        const QList<Execution> running = active(room);
        for (const QString& target : targets) {
            const auto found = std::find_if(running.begin(), running.end(), [&](const auto& e) {
                return e.agent == target && e.group;
            });
            if (found != running.end())
                candidates.append(*found);
        }
        if (candidates.size() != targets.size())
            return SendRoute::message();
    }
    for (const Execution& candidate : candidates)
        if (!candidate.steer || stopRequest(candidate, room) == StopRequest::Waiting ||
            (draft.attachment && !candidate.media))
            return SendRoute::message();
    return SendRoute::to(candidates.first(), candidates.mid(1));
}

QList<Execution> AppStore::stoppableTargets(const Draft& draft, const QString& room) const {
    if (!canPost(room, wire::event::groupControl))
        return {};
    const QStringList targets = draft.targets();
    QList<Execution> stoppable;
    for (const Execution& execution : active(room))
        if (execution.group && execution.stop && targets.contains(execution.agent) &&
            stopRequest(execution, room) != StopRequest::Waiting)
            stoppable.append(execution);
    return stoppable;
}

// ---- Sending ----

bool AppStore::sending(const QueuedMessage& message, const QString& room) const {
    const auto pending = m_sendingRooms.constFind(room);
    return pending != m_sendingRooms.constEnd() && pending->transaction == message.id;
}

void AppStore::deliveryFailure(const QString& text, const QString& room,
                               const QString& transaction) {
    const auto queue = m_queues.constFind(room);
    if (queue != m_queues.constEnd())
        for (qsizetype index = 0; index < queue->size(); ++index)
            if (queue->at(index).id == transaction) {
                changeQueues([&](auto& queues) { queues[room][index].deliveryError = text; });
                return;
            }
    setError(text);
}

bool AppStore::validDelivery(const JSONObject& content, const QString& room,
                             const QString& transaction) {
    if (!validFileReferences(content, m_teams)) {
        deliveryFailure(QStringLiteral("团队文件区已变更，未发送文件引用。"), room, transaction);
        return false;
    }
    const auto found = m_matrix.rooms.constFind(room);
    for (const QString& id : mentionedIDs(content))
        if (found == m_matrix.rooms.constEnd() || !found->members.contains(id)) {
            deliveryFailure(QStringLiteral("提及的成员已不在房间。"), room, transaction);
            return false;
        }
    return true;
}

QCoro::Task<bool> AppStore::send(QString room, QString text, std::optional<QString> target,
                                 QString transactionID, JSONObject extra) {
    if (!m_session || sending(room))
        co_return false;
    co_return co_await deliver(*m_session, room, text, target, transactionID, extra);
}

QCoro::Task<bool> AppStore::deliver(AccountSession session, QString room, QString text,
                                    std::optional<QString> target, QString transaction,
                                    JSONObject content) {
    if (!m_matrix.rooms.contains(room))
        co_return false;
    if (!canPost(room, wire::event::message)) {
        deliveryFailure(QStringLiteral("当前账号没有发言权限。"), room, transaction);
        co_return false;
    }
    if (!validDelivery(content, room, transaction))
        co_return false;
    QString body = text;
    if (target) {
        if (!m_matrix.rooms.find(room)->members.contains(*target)) {
            setError(QStringLiteral("提及的成员已不在房间。"));
            co_return false;
        }
        body = mentionPrefix(*target) + text;
    }
    setAudience(content, readAudience(*m_matrix.rooms.find(room), content));
    APIClient* api = m_api.get();
    auto operation = [api, session, room, transaction, target,
                      content](QString finalText, std::stop_token stop) -> QCoro::Task<> {
        co_await api->send(session, room, finalText, transaction, target, content, stop);
    };
    co_return co_await submit(session, room, transaction, false, body, content, operation);
}

QCoro::Task<bool> AppStore::submit(AccountSession session, QString room, QString transaction,
                                   bool group, QString text, JSONObject content,
                                   Operation operation) {
    auto request = std::make_shared<std::stop_source>();
    m_sendingRooms.insert(room, PendingSend{transaction, group, request, false, false});
    emit sendingRoomsChanged();
    Failure failure = co_await attempt(
        performRequest(session, room, group, text, content, operation, request->get_token()));
    bool delivered = isCurrent(session.id());
    if (failure && delivered) {
        const bool confirmed = m_sendingRooms.value(room).confirmed;
        const auto found = m_matrix.rooms.constFind(room);
        const bool echoed =
            found != m_matrix.rooms.constEnd() &&
            std::any_of(found->events().cbegin(), found->events().cend(), [&](const auto& e) {
                return e.confirmsSend(transaction, room, session.userID(), group);
            });
        delivered = confirmed || echoed;
        if (!delivered) {
            const QString message = connectionMessage(failure);
            const auto draft =
                std::find_if(m_drafts.keyValueBegin(), m_drafts.keyValueEnd(), [&](auto entry) {
                    return isDraftOf(entry.first, room) && entry.second.transaction == transaction;
                });
            if (draft != m_drafts.keyValueEnd()) {
                const QString key = draft->first;
                changeDrafts([&](auto& drafts) { drafts[key].deliveryError = message; });
            } else {
                deliveryFailure(message, room, transaction);
            }
        }
    }
    if (isCurrent(session.id())) {
        const PendingSend ended = m_sendingRooms.take(room);
        emit sendingRoomsChanged();
        if (ended.recheckQueue)
            checkQueue(room);
    }
    co_return delivered;
}

QCoro::Task<> AppStore::performRequest(AccountSession session, QString room, bool group,
                                       QString text, JSONObject content, Operation operation,
                                       std::stop_token stop) {
    if (stop.stop_requested())
        throw TransportError::cancelled();
    const auto reply = explicitReply(content);
    const QString msgtype =
        content.value(QStringLiteral("msgtype")).string().value_or(wire::msgtype::text);
    const auto found = m_matrix.rooms.constFind(room);
    if (msgtype == wire::msgtype::text && !content.contains(wire::key::answer) && reply &&
        found != m_matrix.rooms.constEnd() && found->events().contains(*reply)) {
        const auto local = found->events().value(*reply).reminderPrefix(room, session.userID());
        if (local && !found->wasRedacted(*reply)) {
            const qint64 revision = found->accessRevision;
            const bool controls = group || content.contains(wire::key::control);
            const QList<Execution> executions = controls ? active(room) : QList<Execution>();
            const auto server = co_await m_api->reminderPrefix(session, room, *reply, stop);
            if (stop.stop_requested())
                throw TransportError::cancelled();
            const auto now = m_matrix.rooms.constFind(room);
            if (now == m_matrix.rooms.constEnd() || now->accessRevision != revision ||
                (controls && active(room) != executions))
                throw RoomAccessChanged();
            if (server == local && !now->wasRedacted(*reply))
                text = *local + text;
        }
    }
    if (!isCurrent(session.id()) ||
        !canPost(room, group ? wire::event::groupControl : wire::event::message))
        throw RoomAccessChanged();
    co_await operation(text, stop);
}

// ---- Execution controls ----

bool AppStore::refusedControl(const QList<Execution>& targets, bool stop, const QString& room,
                              const JSONObject& extra) const {
    if (!m_session || sending(room))
        return true;
    if (targets.size() > 1) {
        QSet<QString> agents;
        for (const Execution& target : targets) {
            if (stop || !target.group || agents.contains(target.agent))
                return true;
            agents.insert(target.agent);
        }
    }
    const QList<Execution> running = active(room);
    for (const Execution& target : targets) {
        if (!running.contains(target) || stopRequest(target, room) == StopRequest::Waiting)
            return true;
        if (stop ? !target.stop
                 : (!target.steer || (extra.contains(QStringLiteral("url")) && !target.media)))
            return true;
    }
    return false;
}

QCoro::Task<bool> AppStore::control(Execution first, QString room, bool stop, QString text,
                                    QString transaction, JSONObject extra,
                                    QList<Execution> others) {
    const QList<Execution> targets = QList<Execution>{first} + others;
    if (refusedControl(targets, stop, room, extra)) {
        setError(kStale);
        co_return false;
    }
    const bool group = first.group;
    if (!canPost(room, group ? wire::event::groupControl : wire::event::message)) {
        deliveryFailure(QStringLiteral("没有当前执行的控制权限。"), room, transaction);
        co_return false;
    }
    if (!validDelivery(extra, room, transaction))
        co_return false;
    JSONObject content = extra;
    const JSONObject control = first.control(stop, transaction);
    for (auto entry = control.cbegin(); entry != control.cend(); ++entry)
        content.insert(entry.key(), entry.value());
    if (group && !others.isEmpty()) {
        JSONArray all;
        for (const Execution& target : targets)
            all.append(JSONObject{{QStringLiteral("agent_id"), target.agent},
                                  {QStringLiteral("run_id"), target.run}});
        content.insert(QStringLiteral("targets"), all);
    }
    const AccountSession session = *m_session;
    if (!group && !stop)
        co_return co_await deliver(session, room, text, std::nullopt, transaction, content);
    if (!stop && m_matrix.rooms.contains(room))
        setAudience(content, readAudience(*m_matrix.rooms.find(room), content));
    auto eventID = std::make_shared<std::optional<QString>>();
    APIClient* api = m_api.get();
    auto operation = [api, session, room, transaction, content, group,
                      eventID](QString finalText, std::stop_token token) -> QCoro::Task<> {
        if (group) {
            JSONObject withBody = content;
            withBody.insert(QStringLiteral("body"), finalText);
            *eventID = co_await api->sendGroupControl(session, room, transaction, withBody, token);
        } else {
            *eventID = co_await api->send(session, room, finalText, transaction, std::nullopt,
                                          content, token);
        }
    };
    const bool delivered =
        co_await submit(session, room, transaction, group, text, content, operation);
    if (!delivered || !isCurrent(session.id()))
        co_return false;
    if (stop && *eventID && active(room).contains(first)) {
        m_pendingStops[room].insert(first.id(), **eventID);
        emit pendingStopsChanged();
    }
    co_return true;
}

// ---- Delivery confirmation ----

void AppStore::reconcileDeliveries(const QString& room, const QList<MatrixEvent>& events) {
    if (!m_session || events.isEmpty())
        return;
    const QString user = m_session->userID();
    auto echoed = [&](const QString& transaction, bool group) {
        return std::any_of(events.begin(), events.end(), [&](const MatrixEvent& event) {
            return event.confirmsSend(transaction, room, user, group);
        });
    };
    if (const auto pending = m_sendingRooms.find(room);
        pending != m_sendingRooms.end() && echoed(pending->transaction, pending->group)) {
        pending->confirmed = true;
        emit sendingRoomsChanged();
        pending->request->request_stop();
    }
    const QMap<QString, Draft> snapshot = m_drafts;
    for (auto entry = snapshot.cbegin(); entry != snapshot.cend(); ++entry) {
        const Draft& draft = entry.value();
        if (!draft.failed || draft.failedQueue || !isDraftOf(entry.key(), room) ||
            !draft.failedRoute || !echoed(draft.transaction, draft.failedRoute->group()))
            continue;
        const auto restored = draft.restoredDraft();
        changeDrafts([&](auto& drafts) {
            if (restored)
                drafts.insert(entry.key(), *restored);
            else
                drafts.remove(entry.key());
        });
    }
    const QList<QueuedMessage> queue = m_queues.value(room);
    for (const QueuedMessage& message : queue) {
        if (!message.failedRoute || !echoed(message.id, message.failedRoute->group()))
            continue;
        changeQueues([&](auto& queues) {
            queues[room].removeIf([&](const QueuedMessage& m) { return m.id == message.id; });
            if (queues[room].isEmpty())
                queues.remove(room);
        });
    }
}

// ---- Message queue ----

std::optional<QString> AppStore::roomAssistant(const QString& room) const {
    for (const RoomDestination& destination : assistantRooms())
        if (destination.id == room)
            return destination.target;
    return std::nullopt;
}

bool AppStore::canQueue(const Execution& execution, const QString& room) const {
    const auto found = m_matrix.rooms.constFind(room);
    if (!m_session || !allowsRoom(room) || m_readOnly.contains(room) ||
        found == m_matrix.rooms.constEnd())
        return false;
    return ::canQueue(*found, execution, m_session->userID(), roomAssistant(room));
}

void AppStore::checkQueue(const QString& room) {
    if (!m_session)
        return;
    const QUuid session = m_session->id();
    const QList<QueuedMessage> queue = m_queues.value(room);
    if (queue.isEmpty())
        return;
    if (const auto pending = m_sendingRooms.find(room); pending != m_sendingRooms.end()) {
        pending->recheckQueue = true;
        return;
    }
    if (queue.first().failed())
        return;
    // A task of its own, so that the sync pass is not held by the send; the store may be gone
    // when it resumes.
    auto release = [](QPointer<AppStore> store, QUuid session, QueuedMessage head,
                      QString room) -> QCoro::Task<> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (store && store->isCurrent(session))
            co_await store->sendQueued(head, room, true);
    };
    m_running.start(release(this, session, queue.first(), room));
}

QCoro::Task<> AppStore::sendQueued(QueuedMessage message, QString room, bool automatic) {
    if (!m_session)
        co_return;
    const AccountSession session = *m_session;
    if (sending(room) || !m_matrix.rooms.contains(room))
        co_return;
    const QList<QueuedMessage> queue = m_queues.value(room);
    const auto entry = std::find_if(queue.begin(), queue.end(),
                                    [&](const QueuedMessage& m) { return m.id == message.id; });
    if (entry == queue.end())
        co_return;
    const QueuedMessage queued = *entry;
    if (automatic && (entry != queue.begin() || queued.failed()))
        co_return;
    const QList<Execution> current = latest(room);
    const auto execution = std::find_if(current.begin(), current.end(), [&](const Execution& e) {
        return e.agent == queued.waitingFor.agent;
    });
    if (execution == current.end() || !canQueue(*execution, room) ||
        stopRequest(*execution, room) == StopRequest::Waiting) {
        if (!automatic)
            setError(QStringLiteral("无法确认当前执行状态，请稍后重试。"));
        co_return;
    }
    const Execution target = *execution;
    const SendRoute route =
        target.status == QLatin1String("running") ? SendRoute::to(target) : SendRoute::message();
    if (queued.failedRoute && *queued.failedRoute != route) {
        deliveryFailure(QStringLiteral("原执行目标已变化，未重发排队消息。"), room, queued.id);
        co_return;
    }
    QueueRelease release = m_releases.value(room);
    const bool released = release.consume(target, queued.waitingFor, *m_matrix.rooms.find(room),
                                          session.userID(), roomAssistant(room));
    m_releases.insert(room, release);
    emit releasesChanged();
    if (automatic && !released)
        co_return;
    auto markFailed = [&](const std::optional<QString>& text) {
        changeQueues([&](auto& queues) {
            for (QueuedMessage& m : queues[room])
                if (m.id == queued.id) {
                    m.failedRoute = route;
                    if (text)
                        m.deliveryError = text;
                }
        });
    };
    if (!m_matrix.rooms.find(room)->canPostMessage(session.userID())) {
        markFailed(QStringLiteral("当前账号没有发言权限。"));
        co_return;
    }
    bool delivered = false;
    if (route.supplement) {
        if (!target.steer || (queued.extra.contains(QStringLiteral("url")) && !target.media)) {
            setError(QStringLiteral("当前执行不支持这条补充。"));
            co_return;
        }
        delivered = co_await control(target, room, false, queued.text, queued.id, queued.extra, {});
    } else {
        delivered = co_await send(room, queued.text, queued.mention, queued.id, queued.extra);
    }
    if (!isCurrent(session.id()))
        co_return;
    const QList<QueuedMessage> now = m_queues.value(room);
    const auto still = std::find_if(now.begin(), now.end(),
                                    [&](const QueuedMessage& m) { return m.id == queued.id; });
    if (still == now.end())
        co_return;
    if (delivered)
        removeQueued(*still, room);
    else
        markFailed(std::nullopt);
}

void AppStore::removeQueued(const QueuedMessage& message, const QString& room) {
    if (sending(room))
        return;
    const QList<QueuedMessage> queue = m_queues.value(room);
    const bool head = !queue.isEmpty() && queue.first().id == message.id;
    changeQueues([&](auto& queues) {
        queues[room].removeIf([&](const QueuedMessage& m) { return m.id == message.id; });
        if (queues[room].isEmpty())
            queues.remove(room);
    });
    if (head && m_queues.contains(room))
        checkQueue(room);
}
