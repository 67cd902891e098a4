#pragma once

#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! What a task's pushed page hands its action bar and trace section: the task's room and title,
//! whether its record makes it a main task, and the conversation it was asked from.
class TaskRouteViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(QString task READ task WRITE setTask NOTIFY changed)
    Q_PROPERTY(QString room READ room NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool main READ main NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)

public:
    explicit TaskRouteViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString task() const { return m_task; }
    void setTask(const QString& task);
    QString room() const { return m_room; }
    QString name() const { return m_name; }
    bool main() const { return m_main; }
    QString source() const { return m_source; }

signals:
    void changed();

private:
    void update();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_task;
    QString m_room;
    QString m_name;
    bool m_main = false;
    QString m_source;
};
