#pragma once

#include "Store/Clock.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

//! The store's time stands still until the test moves it: each sleep waits until `advance`
//! passes its end, so a view's timings run step by step, without waiting and without races.
class ManualClock : public Clock {
public:
    explicit ManualClock(qint64 start = 1'700'000'000'000) : m_now(start) {}

    qint64 now() const override { return m_now; }
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        const qint64 end = m_now + duration.count();
        while (m_now < end && !stop.stop_requested()) {
            Wake wake(this, stop);
            co_await wake;
        }
        co_return !stop.stop_requested();
    }

    //! Moves time on and wakes every sleep, each of which ends once its time has passed.
    void advance(qint64 milliseconds) {
        m_now += milliseconds;
        const QList<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
        for (std::coroutine_handle<> sleeper : waiting)
            sleeper.resume();
    }

private:
    struct Wake {
        Wake(ManualClock* owner, std::stop_token token) : clock(owner), stop(std::move(token)) {}
        ManualClock* clock;
        std::stop_token stop;
        // A stopped sleep ends on the next turn of the event loop, not at the next advance.
        std::shared_ptr<std::stop_callback<std::function<void()>>> onStop;

        bool await_ready() const noexcept { return stop.stop_requested(); }
        void await_suspend(std::coroutine_handle<> handle) {
            clock->m_waiting.append(handle);
            onStop = std::make_shared<std::stop_callback<std::function<void()>>>(
                stop, [owner = clock, handle] {
                    if (owner->m_waiting.removeOne(handle))
                        QMetaObject::invokeMethod(
                            qApp, [handle] { handle.resume(); }, Qt::QueuedConnection);
                });
        }
        void await_resume() const noexcept {}
    };

    qint64 m_now;
    QList<std::coroutine_handle<>> m_waiting;
};
