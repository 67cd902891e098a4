#pragma once

#include "Conversation/Execution.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;
class ChatViewModel;

//! The actions of the execution the composer addresses, on the timeline row it belongs to: the
//! note on a refused stop and the stop button. The composer's controls take the same rules.
class ExecutionActionsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChatViewModel* chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(bool noteVisible READ noteVisible NOTIFY changed)
    Q_PROPERTY(bool stopVisible READ stopVisible NOTIFY changed)
    Q_PROPERTY(bool stopEnabled READ stopEnabled NOTIFY changed)

public:
    explicit ExecutionActionsViewModel(QObject* parent = nullptr);

    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);

    //! "停止被拒绝" under the row, only in the main timeline.
    bool noteVisible() const;
    bool stopVisible() const;
    //! False while a send is in flight for the room.
    bool stopEnabled() const;
    Q_INVOKABLE void stop();

    //! The event type that carries the execution's controls.
    static QString controlEvent(const Execution& execution);
    //! The stop is offered: it is not waiting, the execution takes one and the person may post
    //! its control event.
    static bool stopOffered(const AppStore& store, const Execution& execution, const QString& room);
    //! Sends the stop of `execution`; `tasks` keeps it until it is out.
    static void requestStop(AppStore& store, const Execution& execution, const QString& room,
                            RunningTasks& tasks);

signals:
    void chatChanged();
    void changed();

private:
    AppStore* store() const;
    std::optional<Execution> execution() const;

    QPointer<ChatViewModel> m_chat;
    WatchedSignals<ChatViewModel> m_chatSignals;
    StoreSignals m_storeSignals;
    RunningTasks m_running;
};
