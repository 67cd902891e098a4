#pragma once

#include "Store/AppStore.h"
#include "TestDeployment.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

//! The local test deployment as a Quick test sees it: started on first use and stopped with this
//! object, with signed-out stores whose keychain is memory and whose loops follow `sceneActive`.
class DeploymentFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address CONSTANT)
    //! The file of testserver/fixtures the deployment starts with; read at first use.
    Q_PROPERTY(QString fixture MEMBER m_fixture)
    //! Starts the deployment with its test-control routes.
    Q_PROPERTY(bool testControl MEMBER m_testControl)

public:
    explicit DeploymentFixture(QObject* parent = nullptr);
    ~DeploymentFixture() override;

    QString address();
    //! A new signed-out store for the life of this object; its loops stop at `retireStores`.
    Q_INVOKABLE AppStore* newStore();
    //! A new store signed in as the demo person, its first refresh started; `loading` turns
    //! false when the refresh is in.
    Q_INVOKABLE AppStore* signedInStore();
    //! A store's navigation path as text (see `pathText`).
    Q_INVOKABLE QStringList path(AppStore* store) const;
    Q_INVOKABLE void clearPath(AppStore* store) const;
    //! The store holds the room from a sync.
    Q_INVOKABLE bool holdsRoom(AppStore* store, const QString& room) const;
    //! The path becomes the one room route, opened at the person's latest mention or not.
    Q_INVOKABLE void showRoom(AppStore* store, const QString& room, const QString& name,
                              bool mention) const;
    //! The path holding only the room.
    Q_INVOKABLE void openRoom(AppStore* store, const QString& room) const;
    //! How many board tasks a store holds.
    Q_INVOKABLE int taskCount(AppStore* store) const;
    //! Writes a user default the views read (an undefined value removes it).
    Q_INVOKABLE void setUserDefault(const QString& key, const QVariant& value);
    //! Gives a task of the deployment a detail whose one file has this name (replacing any).
    Q_INVOKABLE void addTaskFile(const QString& task, const QString& team, const QString& name);
    //! Puts a task record (as in the fixture's "tasks") on the deployment, replacing the one with
    //! its task id, then refreshes the store (test control only).
    Q_INVOKABLE void putTask(AppStore* store, const QVariantMap& record);
    //! Secure-input submissions wait until released, or answer again (test control only).
    Q_INVOKABLE void holdSecureInputs(bool held);
    //! Makes every scripted agent post still to come due now (test control only).
    Q_INVOKABLE void hurryAgents();
    //! Every Matrix request is answered 429 from now on, or answered again (test control).
    Q_INVOKABLE void limitRate(bool enabled);
    //! The user's access tokens become unknown to the deployment (test control).
    Q_INVOKABLE void expireTokens(const QString& user);
    //! Ends every store's loops, so one test's store does not poll during the next.
    Q_INVOKABLE void retireStores();

private:
    TestDeployment& deployment();

    QString m_fixture = QStringLiteral("demo.json");
    bool m_testControl = false;
    std::unique_ptr<TestDeployment> m_deployment;
    QNetworkAccessManager m_control;
    std::vector<std::unique_ptr<AppStore>> m_stores;
};
