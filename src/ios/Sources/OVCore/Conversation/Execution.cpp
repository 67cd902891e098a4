/*
 * Matches messages to an execution, builds the content that steers or stops it, and decides when
 * its completion releases a queued message. `QueueRelease` remembers the last releasing run and
 * its start, so both `consume` overloads change state when they return true and refuse that run
 * afterwards.
 */
#include "Conversation/Execution.h"

#include "Room/ChatRoom.h"
#include "Wire/AgentRuntimes.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

bool Execution::matches(const ChatMessage& message, const QString& room) const {
    if (message.sender != agent)
        return false;
    // A stated execution decides alone; the message's run id is consulted only when there is none.
    if (const auto state = message.execution())
        return !state->isEmpty() && content::string(*state, u"run_id"_s) == run;
    const auto messageRun = message.runID();
    if (!messageRun || messageRun->isEmpty())
        return false;
    return *messageRun == run || messageRun == messageRunID ||
           *messageRun == agentRuntime::zudarRunID(room, run);
}

JSONObject Execution::control(bool stopping, const QString& transaction) const {
    const QString action = stopping ? u"stop"_s : u"steer"_s;
    if (!group)
        return {{wire::key::control,
                 JSONObject{{"agent_id", agent}, {"run_id", run}, {"action", action}}}};
    return {{"version", 1},
            {"action", action},
            {"targets", JSONArray{JSONObject{{"agent_id", agent}, {"run_id", run}}}},
            {"transaction_id", QString(transaction).remove(u'-').toLower()}};
}

void QueueRelease::record(const Execution& execution, std::optional<qint64> start) {
    last = execution.id();
    lastStart = start;
}

bool QueueRelease::consume(const Execution& execution, const Execution& waitingFor,
                           const ChatRoom& room, const QString& user,
                           const std::optional<QString>& assistant) {
    if (execution.status != u"completed"_s || execution.agent != waitingFor.agent ||
        !canQueue(room, execution, user, assistant) || execution.id() == last)
        return false;
    const bool waitedRun = execution.run == waitingFor.run;
    // The awaited run itself may make the first release without any start times. Any other release
    // needs a start no earlier than the awaited run's and later than the last release's: with both
    // at 100, a run started at 100 is refused and one at 150 passes.
    if (!(waitedRun && !last)) {
        if (!execution.startedAt || !waitingFor.startedAt ||
            *execution.startedAt < *waitingFor.startedAt ||
            (lastStart && *execution.startedAt <= *lastStart))
            return false;
    }
    record(execution, execution.startedAt ? execution.startedAt : waitingFor.startedAt);
    return true;
}

bool QueueRelease::consume(const std::optional<Execution>& execution, const QString& agent) {
    if (!execution || execution->group || execution->agent != agent ||
        execution->status != u"completed"_s || execution->id() == last)
        return false;
    record(*execution, execution->startedAt);
    return true;
}
