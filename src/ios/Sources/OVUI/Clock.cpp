#include "Clock.h"

#include <QDateTime>
#include <QTimer>

#include <coroutine>

namespace {

//! Resumes the sleeper when the timer fires. A named awaiter of our own: GCC 12 loses the temporary
//! awaiter that QCoro's signal helper builds inside its co_await, and a sleep then ended early or
//! resumed a dead coroutine. Queued, so the timer is never destroyed inside its own signal; a timer
//! that is gone by then drops the call.
struct Timeout {
    QTimer& timer;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> sleeper) const {
        QObject::connect(
            &timer, &QTimer::timeout, &timer, [sleeper] { sleeper.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

} // namespace

qint64 SystemClock::now() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<bool> SystemClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    if (stop.stop_requested())
        co_return false;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire a little early; a sleep lasts at least its duration.
    timer.setTimerType(Qt::PreciseTimer);
    // A stop fires the timer at once. Queued, so the sleeper never resumes inside request_stop()
    // of whoever cancels it; a timer that is gone by then drops the call.
    std::stop_callback onStop(stop, [&timer] {
        QMetaObject::invokeMethod(
            &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    timer.start(duration);
    Timeout timeout{timer};
    co_await timeout;
    co_return !stop.stop_requested();
}
