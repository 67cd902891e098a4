#pragma once

#include "AppStore.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

//! A signed-in store whose message cache lives in a temporary folder that already holds a room
//! history, for the account sheet's Quick tests and its preview. Its servers are never reached.
class AccountFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store CONSTANT)
    //! The profile's name; empty leaves the store without a profile.
    Q_PROPERTY(QString profileName READ profileName WRITE setProfileName NOTIFY profileNameChanged)

public:
    explicit AccountFixture(QObject* parent = nullptr);
    ~AccountFixture() override;

    AppStore* store() const { return m_store.get(); }
    QString profileName() const;
    void setProfileName(const QString& name);

    //! Files under the cache folder, however deep.
    Q_INVOKABLE int cachedFiles() const;
    //! Whether the store still holds the synced room.
    Q_INVOKABLE bool roomsInMemory() const;

signals:
    void profileNameChanged();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<AppStore> m_store;
};
