/*
 * Works out what a running agent run is waiting for and until when, from the messages of its room
 * and the decision states in the store. runWait is the entry point: it checks for a requested stop
 * first, then walks the room's messages from newest to oldest and asks questionWait and
 * approvalWait about each one that can belong to the run. Nothing is cached or changed here; each
 * call reads the store afresh.
 */
#include "Runs/RunWaits.h"

#include "Conversation/Execution.h"
#include "Store/AppStore.h"
#include "Wire/AgentRuntimes.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The first question in parse order that is pending or submitted decides, and questions in other
// states are passed over. With one settled question and one pending, the pending one supplies the
// title and the deadline.
std::optional<RunWait> questionWait(const AppStore& store, const ChatMessage& message,
                                    const QString& room, const QSet<QString>& agents) {
    for (const QuestionRequest& question : QuestionRequest::parse(message, room, agents)) {
        const DecisionStatus status = store.status(question);
        if (status == DecisionStatus::Pending)
            return RunWait{u"等待答复"_s, question.responseDeadline};
        if (status == DecisionStatus::Submitted)
            return RunWait{u"等待回执"_s, question.responseDeadline};
    }
    return std::nullopt;
}

//! A message without a run id still holds a zudar run that it answers by reply.
bool approvalOfRun(const Approval& approval, const ChatMessage& message, const QString& room,
                   const QString& run) {
    // A run id on the message settles the matter, even when it names another run; the reply is
    // consulted only without one.
    const auto messageRun = message.runID();
    if (messageRun)
        return *messageRun == run;
    const auto reply = message.replyID();
    return agentRuntime::runOfReply(approval.runtime) && reply &&
           agentRuntime::zudarRunID(room, *reply) == run;
}

std::optional<RunWait> approvalWait(const AppStore& store, const ChatMessage& message,
                                    const QString& room, const QSet<QString>& agents,
                                    const QString& run) {
    const auto approval = Approval::from(message, room, agents);
    if (!approval || !approvalOfRun(*approval, message, room, run))
        return std::nullopt;
    // A decision that is neither pending nor submitted no longer holds the run, so the caller goes
    // on to older messages.
    const DecisionStatus status = store.status(*approval);
    if (status == DecisionStatus::Submitted)
        return RunWait{u"等待回执"_s, approval->expiresAt};
    if (status == DecisionStatus::Pending)
        return RunWait{u"等待审批"_s, approval->expiresAt};
    return std::nullopt;
}

} // namespace

std::optional<ChatMessage> runMessage(const AppStore* store, const QString& room,
                                      const QString& event) {
    if (!store)
        return std::nullopt;
    const auto chat = store->matrix().rooms.constFind(room);
    if (chat == store->matrix().rooms.cend())
        return std::nullopt;
    // The list stays in a local so that both reverse iterators belong to the same container; the
    // match is copied out before it goes away.
    const QList<ChatMessage> messages = chat->messages();
    const auto found = std::find_if(messages.crbegin(), messages.crend(),
                                    [&](const ChatMessage& m) { return m.id == event; });
    return found == messages.crend() ? std::nullopt : std::optional(*found);
}

bool runStopping(const AppStore& store, const ChatMessage& message, const QString& room) {
    const QList<Execution> running = store.active(room);
    return std::any_of(running.cbegin(), running.cend(), [&](const Execution& execution) {
        return execution.matches(message, room) &&
               store.stopRequest(execution, room) == StopRequest::Waiting;
    });
}

std::optional<RunWait> runWait(const AppStore& store, const ChatMessage& message,
                               const QString& room) {
    const auto run = message.runID();
    const auto chat = store.matrix().rooms.constFind(room);
    if (!run || run->isEmpty() || chat == store.matrix().rooms.cend())
        return std::nullopt;
    // A stop still waiting for its acknowledgement outranks questions and approvals, and it
    // carries no deadline.
    if (runStopping(store, message, room))
        return RunWait{u"停止中"_s, std::nullopt};
    const QSet<QString> agents = store.agentIDs();
    const auto thread = message.threadID();
    const QList<ChatMessage> messages = chat->messages();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        // Only messages by the same sender in the same thread can hold up this run.
        if (it->sender != message.sender || it->threadID() != thread)
            continue;
        // Questions count only on messages that carry this run id. Approvals are tried on every
        // message left here, because approvalOfRun can also match one through its reply.
        if (it->runID() == run)
            if (auto wait = questionWait(store, *it, room, agents))
                return wait;
        if (auto wait = approvalWait(store, *it, room, agents, *run))
            return wait;
    }
    return std::nullopt;
}
