#pragma once

#include "Store/AppStore.h"

#include <QList>
#include <QMetaObject>

//! The signals of one sender (the store, a chat screen) a view model listens to; pointing it at
//! another sender drops the old ones.
template <class Sender> class WatchedSignals {
public:
    using Signal = void (Sender::*)();

    template <class Receiver, class Slot>
    void watch(Sender* sender, const QList<Signal>& watched, Receiver* receiver, Slot slot) {
        for (const auto& connection : m_connections)
            QObject::disconnect(connection);
        m_connections.clear();
        if (!sender)
            return;
        for (Signal signal : watched)
            m_connections.append(QObject::connect(sender, signal, receiver, slot));
    }

private:
    QList<QMetaObject::Connection> m_connections;
};

using StoreSignals = WatchedSignals<AppStore>;
