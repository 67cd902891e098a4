#pragma once

#include "Store/Clock.h"

//! The store's time a hundred times faster: every wait still yields to the event loop for a
//! hundredth of its length, so the store's loops and the tools' polling run their course
//! without the real pauses.
class QuickClock : public Clock {
public:
    qint64 now() const override { return m_system.now() + m_ahead; }
    QCoro::Task<bool> sleep(std::chrono::milliseconds duration, std::stop_token stop) override {
        m_ahead += duration.count() - duration.count() / 100;
        co_return co_await m_system.sleep(duration / 100, std::move(stop));
    }

private:
    SystemClock m_system;
    qint64 m_ahead = 0;
};
