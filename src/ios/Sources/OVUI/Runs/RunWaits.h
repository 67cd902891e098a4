#pragma once

#include "Room/ChatMessage.h"

#include <QString>

#include <optional>

class AppStore;

//! What a running agent run is held up by, with the time it stops waiting.
struct RunWait {
    QString title;
    //! Milliseconds since the epoch.
    std::optional<double> deadline;
    bool operator==(const RunWait&) const = default;
};

//! The person's stop of the message's run waits for its acknowledgement.
bool runStopping(const AppStore& store, const ChatMessage& message, const QString& room);
//! Its stop, an answer, an answer's receipt or an approval, newest message first; none when the
//! run waits for nothing the person does.
std::optional<RunWait> runWait(const AppStore& store, const ChatMessage& message,
                               const QString& room);
