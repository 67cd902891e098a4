#pragma once

#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! The task shelf of a room: its linked board tasks in the store's order, and the room's unseen
//! task changes cleared while the shelf shows (also when new ones arrive meanwhile).
class ConversationTaskListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY changed)
    Q_PROPERTY(QStringList tasks READ tasks NOTIFY changed)
    Q_PROPERTY(QString boardError READ boardError NOTIFY changed)
    //! "loading" while the store refreshes, "empty" with the text shown, else "none".
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    using QObject::QObject;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QStringList tasks() const;
    QString boardError() const;
    QString placeholder() const;
    bool refreshing() const { return m_refreshing; }

    //! The pull-down: awaits the store's refresh.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    void update();
    QCoro::Task<> runRefresh();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    bool m_refreshing = false;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
