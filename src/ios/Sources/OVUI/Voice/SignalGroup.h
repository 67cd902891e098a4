/*
 * Keeps connection handles so that they can be cut in one step: clear() before adding those of a
 * new sender, while destruction clears the rest.
 */
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

//! Connections to one sender that are replaced together when the sender changes.
class SignalGroup {
public:
    SignalGroup() = default;
    // A copy would share the handles, and destroying either would disconnect both.
    SignalGroup(const SignalGroup&) = delete;
    SignalGroup& operator=(const SignalGroup&) = delete;
    ~SignalGroup() { clear(); }

    void clear() {
        for (const QMetaObject::Connection& connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }
    void add(QMetaObject::Connection connection) { m_connections.append(std::move(connection)); }

private:
    QList<QMetaObject::Connection> m_connections;
};
