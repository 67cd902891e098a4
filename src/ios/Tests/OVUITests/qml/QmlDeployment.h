#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

class AppStore;
class TestDeployment;

//! The local test deployment as the Quick tests see it: started on first use, one for the whole
//! run, with signed-out stores whose keychain is memory and whose loops follow `sceneActive`.
class QmlDeployment : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString address READ address CONSTANT)

public:
    explicit QmlDeployment(QObject* parent = nullptr);
    ~QmlDeployment() override;

    QString address();
    //! A new signed-out store for the rest of the run; its loops stop at `retireStores`.
    Q_INVOKABLE AppStore* newStore();
    //! Ends every store's loops, so one test's store does not poll during the next.
    Q_INVOKABLE void retireStores();
    //! Ends the stores' loops and the deployment while the application still runs.
    void shutDown();
    //! A message appended to a room as `sender` sent it; the scripted agents answer it.
    Q_INVOKABLE QString inject(const QString& room, const QString& sender, const QString& body);

private:
    TestDeployment& deployment();

    std::unique_ptr<TestDeployment> m_deployment;
    std::vector<std::unique_ptr<AppStore>> m_stores;
};
