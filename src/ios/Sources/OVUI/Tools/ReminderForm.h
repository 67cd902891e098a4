#pragma once

#include "Chat/ChatViewModel.h"
#include "Store/Route.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "JSON/JSONDecoding.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;

//! The assistant's timed reminder of one conversation: read from the controller, shown in the
//! room context sheet, and saved with the revision it was read at.
class ReminderForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(ChatViewModel* chat READ chat WRITE setChat NOTIFY changed)
    //! The room is one of the person's assistant rooms: the section is shown. Announced on its
    //! own, as the section reads the settings whenever it turns true.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(QString minutes READ minutes WRITE setMinutes NOTIFY changed)
    Q_PROPERTY(QString message READ messageText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    //! The controller's reply.
    struct Settings {
        struct Context {
            bool enabled = false;
            qint64 everySeconds = 0;
            static Context decode(const JSONReader& reader);
        };
        QString owner;
        QString revision;
        QString roomId;
        std::optional<QString> recipient;
        Context context;
        static Settings decode(const JSONReader& reader);
    };

    using QObject::QObject;

    //! The typed interval in whole seconds: "," reads as ".", the whole text must be a plain
    //! decimal or exponent number from 0.5 to 525600; halves round away from zero.
    static std::optional<qint64> seconds(const QString& minutes);
    //! The stored interval as the field shows it.
    static QString minutesText(qint64 everySeconds);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    bool available() const { return m_available; }
    bool isLoaded() const { return m_loaded.has_value(); }
    const std::optional<Settings>& loaded() const { return m_loaded; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QString minutes() const { return m_minutes; }
    void setMinutes(const QString& minutes);
    QString messageText() const { return m_message.value_or(QString()); }
    bool busy() const { return m_busy; }

    QCoro::Task<> update(bool save);
    Q_INVOKABLE void read() { m_running.start(update(false)); }
    Q_INVOKABLE void save() { m_running.start(update(true)); }

signals:
    void changed();
    void availableChanged();

private:
    std::optional<RoomDestination> destination() const;
    //! The store's rooms, Managers or teams, or the chat's room, changed.
    void recheck();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QPointer<ChatViewModel> m_chat;
    WatchedSignals<ChatViewModel> m_chatSignals;
    bool m_available = false;
    std::optional<Settings> m_loaded;
    bool m_enabled = false;
    QString m_minutes;
    std::optional<QString> m_message;
    bool m_busy = false;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
