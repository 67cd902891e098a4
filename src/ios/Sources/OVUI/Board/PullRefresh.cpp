/*
 * Runs the store's refresh as a coroutine, either tied to a pull's flag or detached and kept by
 * the store.
 */
#include "Board/PullRefresh.h"

#include "Store/AppStore.h"

void PullRefresh::pull(AppStore* store) {
    if (m_refreshing || !store)
        return;
    setRefreshing(true);
    // The flag is set first because a refresh that finishes without suspending clears it within
    // this call.
    m_running.start(run(store, this));
}

void PullRefresh::start(AppStore* store) {
    if (store)
        store->keepRunning(run(store, nullptr));
}

QCoro::Task<> PullRefresh::run(QPointer<AppStore> store, QPointer<PullRefresh> pull) {
    if (store)
        co_await store->refresh();
    // Null for a detached refresh, or when the PullRefresh was destroyed during the wait.
    if (pull)
        pull->setRefreshing(false);
}

void PullRefresh::setRefreshing(bool refreshing) {
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}
