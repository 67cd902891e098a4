#pragma once

#include "Files/ConversationFiles.h"
#include "Files/OriginFile.h"
#include "Room/ChatRoom.h"
#include "Room/SyncResponse.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

class AppStore;

//! The file shelf of a room: its files with who shared them and when, and paging of older
//! history into its own copy of the room (the synced room is never changed). A new history
//! token of the synced room starts it afresh.
class ConversationFilesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY changed)
    Q_PROPERTY(QList<OriginFile> rows READ rows NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    //! "loading", "more", "retry", "empty" or "none".
    Q_PROPERTY(QString end READ end NOTIFY changed)

public:
    explicit ConversationFilesViewModel(QObject* parent = nullptr);
    ~ConversationFilesViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QList<OriginFile> rows() const;
    QList<ListedFile> files() const;
    QString errorText() const { return m_error.value_or(QString()); }
    bool loading() const { return m_loading; }
    QString end() const;
    //! The sender and time under a file.
    QString origin(const ChatMessage& message) const;
    int pageCount() const { return int(m_pages.size()); }

    //! "加载更早的文件" or "重试".
    Q_INVOKABLE void more();

signals:
    void changed();

private:
    void storeChanged();
    void restart();
    void start();
    ChatRoom replayed() const;
    QCoro::Task<> page(std::stop_token stop);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    std::optional<ChatRoom> m_room;
    std::optional<QString> m_identity;
    QList<MessagePage> m_pages;
    std::optional<QString> m_error;
    bool m_loading = false;
    int m_request = 0;
    std::stop_source m_run;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
