#pragma once

#include "Board/RoomActionEntry.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Tasks/Lifecycle.h"
#include "Tasks/Models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

class AppStore;

//! The action bar of a task and its room: cancelling the task with a reason, archiving,
//! restoring or deleting the room, the shortcuts to the task room and the source conversation,
//! and how far a requested cancellation has settled. Without a task (the archived-rooms list) it
//! offers the room actions alone. Its state lives as long as the bar.
class TaskActionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    //! The task room; empty for a task without one.
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY inputsChanged)
    //! The board task's key, looked up in the store; empty for no task.
    Q_PROPERTY(QString task READ taskKey WRITE setTaskKey NOTIFY inputsChanged)
    Q_PROPERTY(bool main READ main WRITE setMain NOTIFY inputsChanged)
    //! The source conversation, possibly with a leading "room:"; empty for none.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY inputsChanged)
    Q_PROPERTY(QString originEvent READ originEvent WRITE setOriginEvent NOTIFY inputsChanged)

    Q_PROPERTY(bool hasTask READ hasTask NOTIFY changed)
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
    Q_PROPERTY(QString cancellationStatus READ cancellationStatusText NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    //! The offered room actions, in order.
    Q_PROPERTY(QList<RoomActionEntry> roomActions READ roomActionList NOTIFY changed)
    Q_PROPERTY(bool showTaskRoom READ showTaskRoom NOTIFY changed)
    Q_PROPERTY(bool showSource READ showSource NOTIFY changed)
    Q_PROPERTY(QString sourceLabel READ sourceLabel NOTIFY changed)
    Q_PROPERTY(bool showMenu READ showMenu NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool archived READ archived NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
    Q_PROPERTY(QString cancelMessage READ cancelMessage NOTIFY changed)
    //! The room action waiting for its confirmation: -1 for none, else a `RoomAction`.
    Q_PROPERTY(int pending READ pendingValue NOTIFY changed)
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY changed)
    Q_PROPERTY(QString pendingButton READ pendingButton NOTIFY changed)
    Q_PROPERTY(bool pendingDestructive READ pendingDestructive NOTIFY changed)
    Q_PROPERTY(QString pendingMessage READ pendingMessage NOTIFY changed)

public:
    explicit TaskActionsViewModel(QObject* parent = nullptr);
    ~TaskActionsViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString room() const { return m_room; }
    void setRoom(const QString& room);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString taskKey() const { return m_taskKey; }
    void setTaskKey(const QString& key);
    bool main() const { return m_main; }
    void setMain(bool main);
    QString source() const { return m_source; }
    void setSource(const QString& source);
    QString originEvent() const { return m_originEvent; }
    void setOriginEvent(const QString& event);

    //! The store's board task of the key; none when it left the board.
    std::optional<BoardTask> task() const;
    bool hasTask() const { return task().has_value(); }
    bool allowed() const;
    std::optional<QString> cancellationStatus() const;
    QString cancellationStatusText() const { return cancellationStatus().value_or(QString()); }
    bool failed() const { return m_failed; }
    QList<RoomAction> roomActions() const;
    QList<RoomActionEntry> roomActionList() const;
    bool showTaskRoom() const;
    bool showSource() const { return !m_source.isEmpty(); }
    QString sourceLabel() const;
    bool showMenu() const { return allowed() || !roomActions().isEmpty(); }
    bool busy() const { return m_busy; }
    QString failure() const { return m_failure.value_or(QString()); }
    bool archived() const { return m_status && m_status->archived; }
    const std::optional<RoomArchiveStatus>& status() const { return m_status; }
    QString reason() const { return m_reason; }
    void setReason(const QString& reason);
    bool confirmEnabled() const { return !m_reason.trimmed().isEmpty(); }
    QString cancelMessage() const;
    int pendingValue() const { return m_pending ? int(*m_pending) : -1; }
    QString pendingTitle() const;
    QString pendingButton() const;
    bool pendingDestructive() const { return m_pending == RoomAction::Delete; }
    QString pendingMessage() const;
    QString confirmationMessage(RoomAction action) const;

    //! Reads the room's archive state; a later reply wins over an earlier one.
    Q_INVOKABLE void load();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void openTaskRoom();
    Q_INVOKABLE void openSource();
    //! Asks for the confirmation of a room action.
    Q_INVOKABLE void request(int action);
    Q_INVOKABLE void confirmPending();
    Q_INVOKABLE void clearPending();

    //! The coroutines behind the invokables, for callers that wait.
    QCoro::Task<> loadState();
    QCoro::Task<> cancelTask();
    QCoro::Task<> perform(RoomAction action);

signals:
    void inputsChanged();
    void changed();

private:
    void roomChanged();
    void setBusy(bool busy);
    template <class T> void setInput(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        emit inputsChanged();
        emit changed();
    }

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_room;
    QString m_name;
    QString m_taskKey;
    bool m_main = false;
    QString m_source;
    QString m_originEvent;

    std::optional<RoomArchiveStatus> m_status;
    std::optional<RoomAction> m_pending;
    std::optional<QString> m_failure;
    QString m_reason;
    bool m_busy = false;
    std::optional<QString> m_result;
    bool m_failed = false;
    //! Stops the room's archive-state loads when the room changes or the bar goes.
    std::stop_source m_loads;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
