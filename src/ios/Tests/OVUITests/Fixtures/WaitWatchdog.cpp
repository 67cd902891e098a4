/*
 * A second thread sleeps until the armed deadline and ends the process if nobody disarms or
 * re-arms it first. Callers change the shared state under the mutex, then signal the condition
 * variable to make the thread look again.
 */
#include "WaitWatchdog.h"

#include <cstdio>
#include <cstdlib>

// The thread starts here and uses the other members at once, so m_thread has to stay the last one
// declared.
WaitWatchdog::WaitWatchdog(QObject* parent) : QObject(parent), m_thread([this] { watch(); }) {}

WaitWatchdog::~WaitWatchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void WaitWatchdog::arm(const QString& what, int ms) {
    {
        std::lock_guard lock(m_mutex);
        m_bound = std::chrono::milliseconds(ms);
        // An arm with 5000 ms ends the program after 35 s.
        m_deadline = std::chrono::steady_clock::now() + m_bound + grace;
        m_what = what.toUtf8();
    }
    m_changed.notify_all();
}

void WaitWatchdog::disarm() {
    {
        std::lock_guard lock(m_mutex);
        m_deadline.reset();
    }
    m_changed.notify_all();
}

void WaitWatchdog::watch() {
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        if (!m_deadline) {
            m_changed.wait(lock);
            continue;
        }
        // The copy lets the predicate notice a disarm or a newer deadline while this one is slept
        // on.
        const auto deadline = *m_deadline;
        if (m_changed.wait_until(lock, deadline,
                                 [&] { return m_ending || m_deadline != deadline; }))
            continue;
        std::fprintf(stderr,
                     "FAIL!  : waited %lld ms for %s; the event loop has not come back in %lld s "
                     "more\n",
                     static_cast<long long>(m_bound.count()), m_what.constData(),
                     static_cast<long long>(grace.count()));
        std::fflush(stderr);
        // Exits without running destructors or exit handlers, which could wait on the hung thread;
        // hence the explicit flush before it.
        std::_Exit(EXIT_FAILURE);
    }
}
