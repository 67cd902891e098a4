#pragma once

#include "Store/RunningTasks.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! A list's pull-to-refresh: `refreshing` holds from the pull until the store's refresh has
//! returned; a pull while it holds does nothing more.
class PullRefresh : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    using QObject::QObject;

    bool refreshing() const { return m_refreshing; }
    void pull(AppStore* store);
    //! A refresh nobody waits for: it outlives whoever started it.
    static void start(AppStore* store);

signals:
    void refreshingChanged();

private:
    static QCoro::Task<> run(QPointer<AppStore> store, QPointer<PullRefresh> pull);
    void setRefreshing(bool refreshing);

    bool m_refreshing = false;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
