#pragma once

#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>

class AppStore;

//! The Dashboard block: the title, the address, the button's label and state and the failure of
//! the last verification. The typed password lives only here and is emptied after every attempt.
class DashboardConnectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! The presenting screen found the held Dashboard access no longer working.
    Q_PROPERTY(bool expired READ expired WRITE setExpired NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool configured READ configured NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(bool addressVisible READ addressVisible NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool failureVisible READ failureVisible NOTIFY changed)

public:
    explicit DashboardConnectionViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    bool expired() const { return m_expired; }
    void setExpired(bool expired);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    bool loading() const { return m_loading; }

    //! The session holds Dashboard access.
    bool configured() const;
    QString title() const;
    //! The dashboard's root under the controller address, ending in "/"; empty without a session.
    QString address() const;
    bool addressVisible() const;
    QString buttonText() const;
    bool buttonEnabled() const;
    QString failure() const { return m_failure; }
    bool failureVisible() const { return !m_failure.isEmpty(); }

    //! The text of a failed verification: a refused password, else the error's own text.
    static QString failureText(const std::exception_ptr& error);

    //! Exchanges the typed password for Dashboard access. Keeps running when the block goes.
    Q_INVOKABLE void verify();

signals:
    void storeChanged();
    void changed();

private:
    //! Runs apart from the block: the store call goes on when the block goes, and only a block
    //! that still exists hears the outcome.
    static QCoro::Task<> run(QPointer<AppStore> store, QPointer<DashboardConnectionViewModel> model,
                             QString password);
    void finish(const QString& failure);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    bool m_expired = false;
    QString m_password;
    bool m_loading = false;
    QString m_failure;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
