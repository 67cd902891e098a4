#pragma once

#include "Chat/ChatViewModel.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Tools/RoomSearch.h"
#include "Tools/RoomSearchHit.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

class AppStore;

//! The search panel of a chat: the hits among the loaded messages at once, the server's
//! full-text search page by page after a pause in typing, then the room's supplement pages, and
//! the jump to a picked hit. The hits are kept for the room's revision, the term and the number
//! of found events, so a redraw does not search again.
class RoomSearchViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(ChatViewModel* chat READ chat WRITE setChat NOTIFY inputsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool hasTerm READ hasTerm NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString failure READ failureText NOTIFY changed)
    Q_PROPERTY(QString scope READ scope NOTIFY changed)
    Q_PROPERTY(bool continueVisible READ continueVisible NOTIFY changed)
    Q_PROPERTY(QString continueText READ continueText NOTIFY changed)
    Q_PROPERTY(bool olderVisible READ olderVisible NOTIFY changed)
    Q_PROPERTY(QString olderText READ olderText NOTIFY changed)
    Q_PROPERTY(bool loadingHistory READ loadingHistory NOTIFY changed)
    Q_PROPERTY(QList<RoomSearchHit> rows READ rows NOTIFY changed)
    Q_PROPERTY(bool largeText MEMBER m_largeText NOTIFY changed)

public:
    struct Supplements {
        QList<MatrixEvent> events;
        std::optional<QString> next;
    };

    static constexpr qsizetype kMaxText = 256;

    explicit RoomSearchViewModel(QObject* parent = nullptr);
    ~RoomSearchViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    QString text() const { return m_query.text; }
    void setText(const QString& text);
    QString term() const { return m_query.text.trimmed(); }
    bool hasTerm() const { return !term().isEmpty(); }
    bool busy() const { return m_busy; }
    QString failureText() const { return m_failure.value_or(QString()); }
    QString scope() const;
    bool continueVisible() const;
    QString continueText() const {
        return m_failure ? QStringLiteral("重试") : QStringLiteral("更多结果");
    }
    bool olderVisible() const;
    QString olderText() const;
    bool loadingHistory() const;
    QList<RoomSearchHit> rows() const;
    const QList<ChatMessage>& matches() const;
    const QList<MatrixEvent>& remote() const { return m_remote; }
    const std::optional<QString>& next() const { return m_next; }
    const std::optional<Supplements>& supplements() const { return m_supplements; }
    bool searched() const { return m_searched; }
    const RoomSearchQuery& query() const { return m_query; }

    //! "重试" and "更多结果": the same text again, without the pause.
    Q_INVOKABLE void proceed();
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void select(const QString& id);

signals:
    void inputsChanged();
    void changed();

private:
    const ChatRoom* room() const;
    void restart();
    QCoro::Task<> search(RoomSearchQuery captured, std::stop_token stop);
    void fail(const std::exception_ptr& failure, bool supplement);
    bool moreAfter() const;
    RoomSearchHit row(const ChatMessage& hit) const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QPointer<ChatViewModel> m_chat;
    WatchedSignals<ChatViewModel> m_chatSignals;
    RoomSearchQuery m_query;
    QList<MatrixEvent> m_remote;
    std::optional<QString> m_next;
    std::optional<Supplements> m_supplements;
    bool m_searched = false;
    bool m_busy = false;
    std::optional<QString> m_failure;
    bool m_largeText = false;
    std::stop_source m_task;

    struct Memo {
        std::optional<QUuid> revision;
        QString room;
        QString term;
        qsizetype found = -1;
        QList<ChatMessage> hits;
    };
    mutable std::optional<Memo> m_memo;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
