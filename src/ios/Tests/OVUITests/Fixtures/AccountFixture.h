#pragma once

#include "Store/AppStore.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

//! A signed-in store whose message cache lives in a temporary folder that already holds a room
//! history, for the account sheet's Quick tests and its preview. The store exists once the
//! fixture is complete; by default its servers refuse every connection at once.
class AccountFixture : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store NOTIFY storeChanged)
    //! Both service addresses of the session; read when the fixture is complete.
    Q_PROPERTY(QString address MEMBER m_address)
    //! The profile's name; empty leaves the store without a profile.
    Q_PROPERTY(QString profileName READ profileName WRITE setProfileName NOTIFY profileNameChanged)

public:
    explicit AccountFixture(QObject* parent = nullptr);
    ~AccountFixture() override;

    void classBegin() override {}
    void componentComplete() override;

    AppStore* store() const { return m_store.get(); }
    QString profileName() const { return m_profileName; }
    void setProfileName(const QString& name);

    //! Files under the cache folder, however deep.
    Q_INVOKABLE int cachedFiles() const;
    //! Whether the store still holds the synced room.
    Q_INVOKABLE bool roomsInMemory() const;

signals:
    void storeChanged();
    void profileNameChanged();

private:
    void applyProfile();

    QTemporaryDir m_folder;
    QString m_address = QStringLiteral("http://127.0.0.1:9");
    QString m_profileName;
    std::unique_ptr<AppStore> m_store;
};
