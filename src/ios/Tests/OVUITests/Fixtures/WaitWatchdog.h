#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

//! Ends the test program, naming what it waited for, when a Quick test's wait has not come back
//! long after its bound: a hang inside the event loop never returns to the wait's own check, and
//! would otherwise show only as CTest's limit on the whole area.
class WaitWatchdog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    //! How long after its bound a wait may still be inside one turn of the event loop.
    static constexpr std::chrono::seconds grace{30};

    explicit WaitWatchdog(QObject* parent = nullptr);
    ~WaitWatchdog() override;

    //! Watches one wait for `what`, bounded by `ms` of wall time.
    Q_INVOKABLE void arm(const QString& what, int ms);
    Q_INVOKABLE void disarm();

private:
    void watch();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::chrono::milliseconds m_bound{0};
    QByteArray m_what;
    bool m_ending = false;
    std::thread m_thread;
};
