#pragma once

#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! The account sheet: who is signed in, the two service addresses, the outcome of the last cache
//! clearing, and the clearing and sign-out themselves. Lives as long as one presentation.
class AccountViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString userID READ userID NOTIFY changed)
    Q_PROPERTY(QString matrixAddress READ matrixAddress NOTIFY changed)
    Q_PROPERTY(QString controllerAddress READ controllerAddress NOTIFY changed)
    Q_PROPERTY(QString cacheResult READ cacheResult NOTIFY cacheResultChanged)
    Q_PROPERTY(bool cacheResultVisible READ cacheResultVisible NOTIFY cacheResultChanged)

public:
    explicit AccountViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);

    //! The profile's name, "同步中" until the refresh has loaded it.
    QString name() const;
    //! Each empty without a session.
    QString userID() const;
    QString matrixAddress() const;
    QString controllerAddress() const;
    QString cacheResult() const { return m_cacheResult; }
    bool cacheResultVisible() const { return !m_cacheResult.isEmpty(); }

    //! "清除缓存": the outcome line follows when the store is done; a later clearing overwrites it.
    Q_INVOKABLE void clearMessageCache();
    //! "退出登录", after the sheet has been closed; the store reports a failed server sign-out.
    Q_INVOKABLE void logout();

signals:
    void storeChanged();
    void changed();
    void cacheResultChanged();

private:
    static QCoro::Task<> runClearing(QPointer<AppStore> store, QPointer<AccountViewModel> model);
    void setCacheResult(const QString& result);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_cacheResult;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
