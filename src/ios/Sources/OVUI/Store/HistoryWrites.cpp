/*
 * Each waiting room owns a single-shot timer in m_pending, and whether an entry exists there
 * decides if schedule starts one.
 */
#include "Store/HistoryWrites.h"

HistoryWrites::HistoryWrites(Write write, std::chrono::milliseconds delay)
    : m_write(std::move(write)), m_delay(delay) {}

void HistoryWrites::schedule(const QString& roomID) {
    if (m_pending.contains(roomID))
        return;
    Timer timer(new QTimer);
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, roomID] { run(roomID); });
    timer->start(m_delay);
    m_pending.emplace(roomID, std::move(timer));
}

void HistoryWrites::cancel(const QString& roomID) {
    m_pending.erase(roomID);
}

void HistoryWrites::cancelAll() {
    m_pending.clear();
}

void HistoryWrites::run(const QString& roomID) {
    // The entry goes first, so a schedule call made from inside m_write starts a new timer instead
    // of finding this one.
    m_pending.erase(roomID);
    m_write(roomID);
}

void HistoryWrites::StopAndDeleteLater::operator()(QTimer* timer) const {
    timer->stop();
    timer->deleteLater();
}
