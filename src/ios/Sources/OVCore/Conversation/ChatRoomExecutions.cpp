/*
 * Works out which agent runs a user can see and control in a room from the execution states
 * carried by its messages. `latestExecutions` reduces those states to one execution per agent, and
 * `runningExecutions` narrows that to the running ones. The remaining functions take such
 * executions as input: `stopRequest` looks through the room's events for the user's stop,
 * `controlTarget` picks the execution a composed message addresses, and `canQueue` tells whether a
 * message may wait behind one. Nothing is stored between calls; every answer is derived again from
 * the room passed in.
 */
#include "Conversation/Execution.h"

#include "Room/ChatRoom.h"

#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

struct Capabilities {
    bool group = false;
    bool steer = false;
    bool stop = false;
    bool media = false;
};

// Group control needs a group word, a non-empty message run id and `user` among the controllers.
// Only then are the prefixed words read; otherwise the plain ones are. For example, "group_stop"
// with "steer" gives a listed controller stop but not steer, while anyone else gets steer but not
// stop.
Capabilities capabilitiesOf(const JSONObject& state, const QString& user) {
    const QStringList words = state.value(u"capabilities"_s).strings();
    const auto messageRun = content::string(state, u"message_run_id"_s);
    Capabilities result;
    result.group = (words.contains(u"group_stop"_s) || words.contains(u"group_steer"_s)) &&
                   messageRun && !messageRun->isEmpty() &&
                   state.value(u"controllers"_s).strings().contains(user);
    const QString prefix = result.group ? u"group_"_s : QString();
    result.steer = words.contains(prefix + u"steer"_s);
    result.stop = words.contains(prefix + u"stop"_s);
    result.media = words.contains(prefix + u"steer_media"_s);
    return result;
}

//! The execution a message states, when it is a known phase the user may control.
std::optional<Execution> executionState(const ChatMessage& message, const QString& user,
                                        qsizetype memberCount) {
    const auto state = message.execution();
    if (!state || state->isEmpty())
        return std::nullopt;
    const auto run = content::string(*state, u"run_id"_s);
    const auto status = content::string(*state, u"status"_s);
    if (!run || run->isEmpty() || executionPhaseRank(status) < 0)
        return std::nullopt;
    const Capabilities can = capabilitiesOf(*state, user);
    // A group run needs just one of the two abilities. A direct run needs both, and a room of
    // exactly two members, so a direct run in a room of three is never offered.
    const bool controllable =
        can.group ? (can.steer || can.stop) : (memberCount == 2 && can.steer && can.stop);
    if (!controllable)
        return std::nullopt;
    return Execution{
        message.sender, *run,     *status,   can.group,
        can.steer,      can.stop, can.media, content::string(*state, u"message_run_id"_s),
        std::nullopt};
}

bool isStopControl(const JSONObject& control, const Execution& execution) {
    return content::string(control, u"action"_s) == QStringLiteral("stop") &&
           content::string(control, u"agent_id"_s) == execution.agent &&
           content::string(control, u"run_id"_s) == execution.run;
}

// Accepts the shape that `Execution::control` builds for a group run: version one and exactly one
// target. Content naming several targets is not counted, even when this execution is among them.
bool isGroupStop(const JSONObject& content, const Execution& execution) {
    const auto* targets = content::array(content, u"targets"_s);
    if (!content::isVersionOne(content) || !targets || targets->size() != 1)
        return false;
    const auto* target = targets->first().object();
    return target && content::string(content, u"action"_s) == QStringLiteral("stop") &&
           content::string(*target, u"agent_id"_s) == execution.agent &&
           content::string(*target, u"run_id"_s) == execution.run;
}

// Counts only the user's own live, unedited events of this room; a state event, a redaction or a
// replacement does not count. The '$' test keeps to ids in the form Matrix gives events. An
// execution without a start time compares against 0, so its stop requests have no lower time
// bound.
bool countsAsStopRequest(const ChatRoom& room, const MatrixEvent& event, const Execution& execution,
                         const QString& user) {
    const QString eventID = event.id();
    if (event.sender != user || !eventID.startsWith(u'$') ||
        room.messageReceipts.removed.contains(eventID) || event.state_key ||
        (event.room_id && *event.room_id != room.id) || event.isRedacted() ||
        event.replacementID() || event.timestamp() < double(execution.startedAt.value_or(0)))
        return false;
    if (execution.group)
        return event.type == wire::event::groupControl && isGroupStop(event.content, execution);
    const auto* control = content::object(event.content, wire::key::control);
    return event.type == wire::event::message && content::isNonEmptyObject(control) &&
           isStopControl(*control, execution);
}

// A rejection is stored under the request's id and keyed by the event that carried it, so removing
// that event takes the rejection back. Agent and run must both match, because a rejection for
// another run says nothing about this one.
bool rejected(const ChatRoom& room, const QString& request, const Execution& execution) {
    const auto& byAck = room.messageReceipts.rejections.value(request);
    for (auto it = byAck.cbegin(); it != byAck.cend(); ++it) {
        if (!room.messageReceipts.removed.contains(it.key()) && it->agent == execution.agent &&
            it->run == execution.run)
            return true;
    }
    return false;
}

} // namespace

QList<Execution> latestExecutions(const ChatRoom& room, const QString& user,
                                  const QSet<QString>& agents) {
    const auto& members = room.members;
    if (members.isEmpty() || !members.contains(user))
        return {};
    // `recorded` keeps the furthest state of each run, `newestStarted` the run each agent began
    // last, and `latestSeen` the run it mentioned last. The last one serves only agents with no
    // run whose first recorded state was "running".
    QHash<QString, Execution> recorded;
    QMap<QString, QString> newestStarted; // agent → execution key
    QMap<QString, QString> latestSeen;
    for (const auto& message : room.messages()) {
        if (!agents.contains(message.sender) || message.sender == user ||
            !members.contains(message.sender) || message.content.isEmpty())
            continue;
        auto state = executionState(message, user, members.size());
        if (!state)
            continue;
        const QString key = state->id();
        const auto known = recorded.constFind(key);
        // The start time travels with the run: a "running" state takes its own message's time, and
        // a later state copies the time already recorded. Without the copy, a completed run would
        // lose its start, which `QueueRelease` compares.
        const bool running = state->status == u"running"_s;
        if (running)
            state->startedAt = message.timestamp;
        else if (known != recorded.cend())
            state->startedAt = known->startedAt;
        // Only a run's first recorded state can make it the newest. With A running, B running,
        // then A completed, the agent's current execution stays B; a late word about A does not
        // bring it back.
        if (running && known == recorded.cend())
            newestStarted.insert(state->agent, key);
        latestSeen.insert(state->agent, key);
        // A state replaces the recorded one only when its phase ranks strictly higher. A repeated
        // "running" therefore leaves the first start time alone, and an out-of-order earlier phase
        // cannot undo a later one.
        if (known == recorded.cend() ||
            executionPhaseRank(known->status) < executionPhaseRank(state->status))
            recorded.insert(key, *state);
    }
    QList<Execution> result;
    // Walking a `QMap` makes the result ordered by agent id, which decides the winner wherever
    // `controlTarget` takes the first match.
    for (auto it = latestSeen.cbegin(); it != latestSeen.cend(); ++it)
        result.append(recorded.value(newestStarted.value(it.key(), it.value())));
    return result;
}

// Filtering comes after the choice of each agent's current run. An agent whose newest run has
// completed yields nothing, even if an older run was never seen to finish.
QList<Execution> runningExecutions(const ChatRoom& room, const QString& user,
                                   const QSet<QString>& agents) {
    auto result = latestExecutions(room, user, agents);
    result.removeIf([](const Execution& execution) { return execution.status != u"running"_s; });
    return result;
}

StopRequest stopRequest(const ChatRoom& room, const Execution& execution, const QString& user,
                        const std::optional<QString>& pendingID) {
    const auto& events = room.events();
    if (execution.status == u"stopping"_s)
        return StopRequest::Waiting;
    if (execution.status != u"running"_s || !execution.stop)
        return StopRequest::None;
    QSet<QString> requests;
    // A pending request counts by its id alone only until the room holds its event; from then on
    // it must pass `countsAsStopRequest` like the others.
    if (pendingID && !events.contains(*pendingID) &&
        !room.messageReceipts.removed.contains(*pendingID))
        requests.insert(*pendingID);
    for (auto it = events.cbegin(); it != events.cend(); ++it) {
        if (countsAsStopRequest(room, *it, execution, user))
            requests.insert(it.key());
    }
    if (requests.isEmpty())
        return StopRequest::None;
    if (!execution.group)
        return StopRequest::Waiting;
    // One unrejected request is enough to keep waiting. With two requests and one rejection the
    // answer is Waiting; it becomes Rejected once both are refused.
    for (const auto& request : requests) {
        if (!rejected(room, request, execution))
            return StopRequest::Waiting;
    }
    return StopRequest::Rejected;
}

std::optional<Execution> controlTarget(const ChatRoom& room, const QList<Execution>& executions,
                                       const std::optional<QString>& mention,
                                       const std::optional<QString>& reply, bool single) {
    const auto first = [&](auto&& accept) -> std::optional<Execution> {
        for (const auto& execution : executions) {
            if (accept(execution))
                return execution;
        }
        return std::nullopt;
    };
    // A mention settles the matter: when the mentioned agent has no execution here, the result is
    // empty rather than falling through to a direct run or the reply.
    if (mention)
        return first([&](const Execution& execution) { return execution.agent == *mention; });
    if (auto direct = first([](const Execution& execution) { return !execution.group; }))
        return direct;
    if (reply) {
        const auto list = room.messages();
        const auto replied = std::find_if(list.cbegin(), list.cend(), [&](const ChatMessage& m) {
            return m.id == *reply || m.latestID == *reply;
        });
        if (replied == list.cend())
            return std::nullopt;
        const auto run = replied->runID();
        return first([&](const Execution& execution) {
            // The `messageRunID` check must come first, since two absent optionals compare equal
            // and would otherwise match a replied message that has no run id. A reply that fits no
            // execution also ends the search without a fallback.
            return execution.agent == replied->sender && execution.messageRunID &&
                   (execution.messageRunID == run || execution.messageRunID == replied->id ||
                    execution.messageRunID == replied->latestID);
        });
    }
    if (executions.size() == 1 && (single || room.members.size() == 2))
        return executions.first();
    return std::nullopt;
}

bool canQueue(const ChatRoom& room, const Execution& execution, const QString& user,
              const std::optional<QString>& assistant) {
    const auto& members = room.members;
    return !room.encrypted && execution.agent != user && members.size() == 2 &&
           members.contains(user) && members.contains(execution.agent) &&
           (!execution.group || (execution.steer && assistant == execution.agent));
}
