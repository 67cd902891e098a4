#pragma once

#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! One pending room invitation: its name, who sent it, the last failed answer, and whether an
//! answer is running. The answer is the store's; the row only starts it and follows its fields.
class InviteRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY roomIDChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString inviterText READ inviterText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool errorVisible READ errorVisible NOTIFY changed)
    //! The spinner shows and both buttons are disabled while this holds.
    Q_PROPERTY(bool responding READ responding NOTIFY changed)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY changed)

public:
    explicit InviteRowViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);

    //! The invitation's room name, or the room id when the invitation names none.
    QString title() const { return m_shown.title; }
    QString inviterText() const { return m_shown.inviter; }
    QString errorText() const { return m_shown.error.value_or(QString()); }
    bool errorVisible() const { return m_shown.error.has_value(); }
    bool responding() const { return m_shown.responding; }
    bool buttonsEnabled() const { return !m_shown.responding; }

    //! "加入房间"
    Q_INVOKABLE void accept() { respond(true); }
    //! "拒绝"
    Q_INVOKABLE void decline() { respond(false); }

signals:
    void storeChanged();
    void roomIDChanged();
    void changed();

private:
    struct Shown {
        QString title;
        QString inviter;
        std::optional<QString> error;
        bool responding = false;
        bool operator==(const Shown&) const = default;
    };
    void respond(bool accept);
    void update();

    QPointer<AppStore> m_store;
    QString m_roomID;
    Shown m_shown;
    StoreSignals m_storeSignals;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
