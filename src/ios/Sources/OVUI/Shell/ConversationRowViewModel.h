#pragma once

#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;

//! One conversation row of the home pages and the team page: the room's last message as one
//! line, its time, and its pending, mention and unread marks; a tap opens the room or the team.
class ConversationRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    //! The team a tap opens; empty: the tap opens the room.
    Q_PROPERTY(QString team READ team WRITE setTeam NOTIFY inputsChanged)
    //! The room name the room opens with; a row that has one draws no divider.
    Q_PROPERTY(QString roomTitle READ roomTitle WRITE setRoomTitle NOTIFY inputsChanged)
    Q_PROPERTY(int pending READ pending WRITE setPending NOTIFY inputsChanged)
    Q_PROPERTY(bool accessibilitySize READ accessibilitySize WRITE setAccessibilitySize NOTIFY
                   inputsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(int summaryLines READ summaryLines NOTIFY inputsChanged)
    Q_PROPERTY(bool stacked READ stacked NOTIFY inputsChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY inputsChanged)
    Q_PROPERTY(QString mentionText READ mentionText NOTIFY changed)
    Q_PROPERTY(QString mentionLabel READ mentionLabel NOTIFY changed)
    Q_PROPERTY(QString unreadText READ unreadText NOTIFY changed)
    Q_PROPERTY(QString unreadLabel READ unreadLabel NOTIFY changed)
    Q_PROPERTY(bool divider READ divider NOTIFY inputsChanged)

public:
    explicit ConversationRowViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString team() const { return m_team; }
    void setTeam(const QString& team);
    QString roomTitle() const { return m_roomTitle; }
    void setRoomTitle(const QString& title);
    int pending() const { return m_pending; }
    void setPending(int pending);
    bool accessibilitySize() const { return m_accessibilitySize; }
    void setAccessibilitySize(bool accessibility);

    //! The last message's one-line summary, "暂无消息" without one.
    QString summary() const { return m_summary; }
    //! One line, two at the accessibility text sizes.
    int summaryLines() const { return m_accessibilitySize ? 2 : 1; }
    //! At the accessibility sizes the columns stack and the marks line up in a row.
    bool stacked() const { return m_accessibilitySize; }
    //! The last message's time of day; empty without a message.
    QString timeText() const;
    //! "待处理 N"; empty below 1.
    QString pendingText() const;
    //! "@N" for the room's highlights; empty below 1 or without the room.
    QString mentionText() const;
    QString mentionLabel() const;
    //! The unread count alone; empty below 1 or without the room.
    QString unreadText() const;
    QString unreadLabel() const;
    bool divider() const { return m_roomTitle.isEmpty(); }

    //! A team row pushes the team's page; any other opens the room.
    Q_INVOKABLE void activate();

    //! How the row shows a time of day.
    static QString timeOfDay(qint64 milliseconds);

signals:
    void inputsChanged();
    void changed();

private:
    //! Reads the room again; announces only what changed.
    void update();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    QString m_title;
    QString m_team;
    QString m_roomTitle;
    int m_pending = 0;
    bool m_accessibilitySize = false;
    QString m_summary;
    std::optional<qint64> m_updatedAt;
    qint64 m_highlights = 0;
    qint64 m_unread = 0;
};
