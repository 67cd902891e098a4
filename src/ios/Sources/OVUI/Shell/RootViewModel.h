#pragma once

#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! What the root page shows: the header title, the tabs, which main area, the connection
//! notices and the operation alert. Everything is read from the store; the actions write it.
class RootViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool launching READ launching NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString userID READ userID NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(QStringList icons READ icons CONSTANT)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(MainArea mainArea READ mainArea NOTIFY changed)
    Q_PROPERTY(QString connectionError READ connectionError NOTIFY changed)
    Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY changed)
    Q_PROPERTY(bool syncFailureVisible READ syncFailureVisible NOTIFY changed)
    Q_PROPERTY(bool syncFailing READ syncFailing NOTIFY changed)
    Q_PROPERTY(QDateTime syncLimitedUntil READ syncLimitedUntil NOTIFY changed)
    Q_PROPERTY(bool resourcePanelVisible READ resourcePanelVisible NOTIFY changed)
    Q_PROPERTY(QStringList resourceErrors READ resourceErrors NOTIFY changed)
    Q_PROPERTY(bool alertVisible READ alertVisible NOTIFY changed)
    Q_PROPERTY(QString alertText READ alertText NOTIFY changed)
    Q_PROPERTY(bool accountPresented READ accountPresented NOTIFY accountPresentedChanged)

public:
    enum class MainArea { Connecting, Failure, Pages };
    Q_ENUM(MainArea)

    explicit RootViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);

    //! Until the keychain has answered, the launch screen: a person signed in never meets the
    //! sign-in form on the way to the home list.
    bool launching() const;
    bool signedIn() const;
    QString userID() const;
    static QStringList labels();
    static QStringList icons();
    int selectedTab() const;
    //! Writes only a different tab: tapping the selected one changes nothing.
    void setSelectedTab(int tab);
    QString title() const;
    MainArea mainArea() const;
    QString connectionError() const;
    bool retryEnabled() const;
    bool syncFailureVisible() const;
    bool syncFailing() const;
    QDateTime syncLimitedUntil() const;
    bool resourcePanelVisible() const;
    QStringList resourceErrors() const;
    bool alertVisible() const;
    QString alertText() const;

    Q_INVOKABLE void retryConnection();
    Q_INVOKABLE void refresh();
    //! Every way of closing the alert clears the error.
    Q_INVOKABLE void dismissAlert();
    //! The sync banner's retry: only a new retry token, so only the sync restarts.
    Q_INVOKABLE void retrySync();

    // ---- Account sheet ----
    bool accountPresented() const { return m_accountPresented; }
    Q_INVOKABLE void presentAccount() { setAccountPresented(true); }
    //! Every way of closing the sheet, from outside or from inside it.
    Q_INVOKABLE void dismissAccount() { setAccountPresented(false); }

signals:
    void storeChanged();
    void changed();
    void accountPresentedChanged();

private:
    bool connected() const;
    void setAccountPresented(bool presented);
    //! A session that goes (sign-out, expiry) closes the sheet; the next sign-in does not bring
    //! it back.
    void sessionChanged();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QMetaObject::Connection m_sessionWatch;
    bool m_accountPresented = false;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
