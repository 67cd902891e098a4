/*
 * Follows the store's route path and reports each change as a number of screens to keep and a new
 * depth. The store owns the path: back() only writes a shorter one, and the resulting pathChanged
 * brings it round to follow().
 */
#include "Shell/RouteNavigator.h"

#include "Store/AppStore.h"

RouteNavigator::RouteNavigator(QObject* parent) : QObject(parent) {}

void RouteNavigator::setStore(AppStore* store) {
    if (m_store == store)
        return;
    disconnect(m_pathChanged);
    m_store = store;
    if (m_store)
        m_pathChanged = connect(m_store, &AppStore::pathChanged, this, &RouteNavigator::follow);
    emit storeChanged();
    follow();
}

int RouteNavigator::commonPrefix(const QList<Route>& old, const QList<Route>& current) {
    const qsizetype shorter = std::min(old.size(), current.size());
    qsizetype index = 0;
    while (index < shorter && old[index] == current[index])
        ++index;
    return int(index);
}

void RouteNavigator::back() {
    if (!m_store || m_store->path().isEmpty())
        return;
    QList<Route> path = m_store->path();
    path.removeLast();
    m_store->setPath(std::move(path));
}

void RouteNavigator::follow() {
    QList<Route> current = m_store ? m_store->path() : QList<Route>();
    const int keep = commonPrefix(m_shown, current);
    if (keep == m_shown.size() && keep == current.size())
        return;
    // Stored before the signal because depth() reads it. From A, B, C to A, D this emits
    // navigated(1, 2).
    m_shown = std::move(current);
    emit navigated(keep, depth());
}
