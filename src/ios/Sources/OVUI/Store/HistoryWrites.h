#pragma once

#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

//! The pending history writes of the rooms: at most one per room, run a fixed delay after the
//! first change that asked for it. Later changes join the pending write instead of postponing it,
//! so a burst of changes costs one write of the room as it is when the write runs.
class HistoryWrites {
public:
    using Write = std::function<void(const QString& roomID)>;

    explicit HistoryWrites(Write write, std::chrono::milliseconds delay = std::chrono::seconds(1));

    void schedule(const QString& roomID);
    //! Drops the room's pending write, if any.
    void cancel(const QString& roomID);
    void cancelAll();
    bool isPending(const QString& roomID) const { return m_pending.contains(roomID); }

private:
    //! Stops the timer at once but deletes it later: it may be inside its own signal.
    struct StopAndDeleteLater {
        void operator()(QTimer* timer) const;
    };
    using Timer = std::unique_ptr<QTimer, StopAndDeleteLater>;

    void run(const QString& roomID);

    Write m_write;
    std::chrono::milliseconds m_delay;
    //! Dropping an entry stops its timer, so a dropped write never runs.
    std::unordered_map<QString, Timer> m_pending;
};
