#pragma once

#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! What an avatar draws: the preset portrait of the user it stands for (for a room without a
//! user, the agent its assistant room is with), else a mosaic of up to four member portraits,
//! else nothing and the view shows the two-person symbol.
class AvatarViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY changed)
    Q_PROPERTY(QString userID READ userID WRITE setUserID NOTIFY changed)
    Q_PROPERTY(QString assignedAgent READ assignedAgent WRITE setAssignedAgent NOTIFY changed)
    Q_PROPERTY(QString portrait READ portrait NOTIFY changed)
    Q_PROPERTY(QStringList mosaic READ mosaic NOTIFY changed)

public:
    explicit AvatarViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QString userID() const { return m_userID; }
    void setUserID(const QString& user);
    QString assignedAgent() const { return m_assignedAgent; }
    void setAssignedAgent(const QString& agent);

    //! The user shown: `userID`, else the target of the first assistant room with `roomID`.
    QString account() const { return m_face.account; }
    //! The portrait image; empty for a room picture.
    QString portrait() const { return m_face.portrait; }
    //! The member portraits of a room picture; empty without members.
    QStringList mosaic() const { return m_face.mosaic; }

signals:
    void changed();

private:
    //! What the avatar draws, derived once per change of its inputs or the store.
    struct Face {
        QString account;
        QString portrait;
        QStringList mosaic;
        bool operator==(const Face&) const = default;
    };

    //! Derives the face again and announces it when it differs.
    void update();
    Face derive() const;
    QString deriveAccount() const;
    QString presetImage(const QString& user, const QString& assignedAgent) const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    QString m_userID;
    QString m_assignedAgent;
    Face m_face;
};
