#include "Store/Clock.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QTimer>

qint64 SystemClock::now() const {
    return QDateTime::currentMSecsSinceEpoch();
}

QCoro::Task<bool> SystemClock::sleep(std::chrono::milliseconds duration, std::stop_token stop) {
    if (stop.stop_requested())
        co_return false;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; a rate-limit wait that ends early is refused again.
    timer.setTimerType(Qt::PreciseTimer);
    // A stop fires the timer at once. Queued, so the sleeper never resumes inside request_stop()
    // of whoever cancels it; a timer that is gone by then drops the call.
    std::stop_callback onStop(stop, [&timer] {
        QMetaObject::invokeMethod(
            &timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    timer.start(duration);
    co_await qCoro(&timer, &QTimer::timeout);
    co_return !stop.stop_requested();
}
