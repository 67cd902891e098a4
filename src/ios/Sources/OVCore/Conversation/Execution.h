#pragma once

#include "Room/ChatMessage.h"
#include "Room/RunContent.h"
#include "JSON/JSONValue.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class ChatRoom;

//! One agent execution visible in a room, identified by agent and run, with what the signed-in
//! person may do with it.
struct Execution {
    QString agent;
    QString run;
    QString status;
    //! Controlled through group-control events rather than control messages.
    bool group = false;
    bool steer = false;
    bool stop = false;
    //! A supplement may carry media.
    bool media = false;
    std::optional<QString> messageRunID;
    //! Time of the first "running" state; absent when the run was never seen running.
    std::optional<qint64> startedAt;

    bool operator==(const Execution&) const = default;

    QString id() const { return agent + QLatin1Char('/') + run; }
    //! Whether `message` belongs to this execution.
    bool matches(const ChatMessage& message, const QString& room) const;
    //! The stop or steer content: a group-control event content for a group run, else the
    //! content of a control message.
    JSONObject control(bool stop, const QString& transaction) const;
};

//! Which completed run last released a queued message of a room; kept by the caller per room.
struct QueueRelease {
    std::optional<QString> last;
    std::optional<qint64> lastStart;

    //! Whether a message queued behind `waitingFor` may go now that the agent's current
    //! execution is `execution`; records the release.
    bool consume(const Execution& execution, const Execution& waitingFor, const ChatRoom& room,
                 const QString& user, const std::optional<QString>& assistant);
    //! The release of a direct run: its completed execution, once per run.
    bool consume(const std::optional<Execution>& execution, const QString& agent);

private:
    void record(const Execution& execution, std::optional<qint64> start);
};

// Executions and their control in a room (ChatRoomExecutions.cpp).

//! The person's stop of an execution: none pending, waiting for the agent, or rejected.
enum class StopRequest { None, Waiting, Rejected };

//! The current execution of each agent that `user` may control, by agent id.
QList<Execution> latestExecutions(const ChatRoom& room, const QString& user,
                                  const QSet<QString>& agents);
//! Those of `latestExecutions` that are running.
QList<Execution> runningExecutions(const ChatRoom& room, const QString& user,
                                   const QSet<QString>& agents);
StopRequest stopRequest(const ChatRoom& room, const Execution& execution, const QString& user,
                        const std::optional<QString>& pendingID);
//! The execution a composed message addresses.
std::optional<Execution> controlTarget(const ChatRoom& room, const QList<Execution>& executions,
                                       const std::optional<QString>& mention,
                                       const std::optional<QString>& reply, bool single);
//! Whether a message may wait behind `execution` (a two-person, unencrypted room).
bool canQueue(const ChatRoom& room, const Execution& execution, const QString& user,
              const std::optional<QString>& assistant);
