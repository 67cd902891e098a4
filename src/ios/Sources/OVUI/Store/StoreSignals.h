#pragma once

#include "Store/AppStore.h"

#include <QList>
#include <QMetaObject>

//! The store signals a view model listens to; pointing it at another store drops the old ones.
class StoreSignals {
public:
    using Signal = void (AppStore::*)();

    template <class Receiver, class Slot>
    void watch(AppStore* store, const QList<Signal>& watched, Receiver* receiver, Slot slot) {
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
        m_connections.clear();
        if (!store)
            return;
        for (Signal signal : watched)
            m_connections.append(QObject::connect(store, signal, receiver, slot));
    }

private:
    QList<QMetaObject::Connection> m_connections;
};
