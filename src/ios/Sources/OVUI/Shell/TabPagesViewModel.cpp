/*
 * Keeps the store's inbox items and the part of them visible now. Store changes reload the items
 * and their sorted deadlines; a single-shot timer set for the next deadline only calls redraw(),
 * which filters the same items against the store's clock again.
 */
#include "Shell/TabPagesViewModel.h"

#include "Store/AppStore.h"

#include <algorithm>
#include <limits>

TabPagesViewModel::TabPagesViewModel(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TabPagesViewModel::redraw);
}

void TabPagesViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    // The fields the store's inbox is computed from.
    m_storeSignals.watch(m_store,
                         {&AppStore::sessionChanged, &AppStore::profileChanged,
                          &AppStore::matrixChanged, &AppStore::managersChanged,
                          &AppStore::workersChanged, &AppStore::teamsChanged,
                          &AppStore::readOnlyChanged, &AppStore::submittedApprovalsChanged,
                          &AppStore::attentionChanged},
                         this, &TabPagesViewModel::reloadSoon);
    emit storeChanged();
    reload();
}

void TabPagesViewModel::reload() {
    m_all = m_store ? m_store->inboxItems() : QList<InboxItem>();
    m_schedule.clear();
    for (const InboxItem& item : m_all)
        if (item.deadline)
            m_schedule.append(*item.deadline);
    std::sort(m_schedule.begin(), m_schedule.end());
    redraw();
}

void TabPagesViewModel::reloadSoon() {
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before reload(), so a change arriving during the reload queues another.
            // Until then a burst of signals shares this one queued call.
            m_reloadPending = false;
            reload();
        },
        Qt::QueuedConnection);
}

void TabPagesViewModel::redraw() {
    const qint64 now = m_store ? m_store->clock().now() : 0;
    QList<InboxItem> shown = visible(m_all, now);
    // Finds the first deadline strictly after now: with 100, 200, 300 and now 200 it picks 300. A
    // deadline just reached is thus not armed again with a zero wait.
    const auto next = std::upper_bound(m_schedule.cbegin(), m_schedule.cend(), now);
    m_next = next == m_schedule.cend() ? std::nullopt : std::optional<qint64>(*next);
    m_timer.stop();
    if (m_next) {
        // A deadline further off than a timer can wait is re-armed from the early
        // wake-up.
        const qint64 wait = std::min<qint64>(*m_next - now, std::numeric_limits<int>::max());
        m_timer.start(int(wait));
    }
    // An early wake-up that changes nothing re-arms the timer without disturbing the views.
    if (shown != m_visible) {
        m_visible = std::move(shown);
        emit itemsChanged();
    }
}
