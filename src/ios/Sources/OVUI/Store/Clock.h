#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <chrono>
#include <stop_token>

//! The one source of time of the store's loops, so that back-off, rate-limit waits and pauses
//! can be driven by tests without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    //! Milliseconds since the epoch.
    virtual qint64 now() const = 0;
    //! Returns false when the sleep ended because `stop` was requested.
    virtual QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

//! Wall time and timer sleeps on the calling thread's event loop.
class SystemClock : public Clock {
public:
    qint64 now() const override;
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop) override;
};
