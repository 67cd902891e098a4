#pragma once

#include "Chat/ChatViewModel.h"
#include "Store/AppStore.h"
#include "Store/ConversationTasks.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <stop_token>

//! The floating tools strip of an assistant room: collapsed or expanded, dragged along the
//! trailing edge, the red dot of unseen task changes and the notice of newly created tasks that
//! flies into the task button and stays beside the strip for six seconds.
class ConversationToolsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    Q_PROPERTY(ChatViewModel* chat READ chat WRITE setChat NOTIFY inputsChanged)
    //! The conversation panel this strip opened covers the timeline.
    Q_PROPERTY(bool panelOpen READ panelOpen WRITE setPanelOpen NOTIFY changed)
    //! The timeline is in front of the person: the chat is visible and nothing covers it.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool reduceMotion MEMBER m_reduceMotion NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(double position READ position NOTIFY changed)
    Q_PROPERTY(double drag READ drag WRITE setDrag NOTIFY changed)
    Q_PROPERTY(bool unread READ unread NOTIFY changed)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY changed)
    Q_PROPERTY(bool arrived READ arrived NOTIFY changed)
    Q_PROPERTY(bool flying READ flying NOTIFY changed)
    Q_PROPERTY(int pulse READ pulse NOTIFY changed)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY changed)
    Q_PROPERTY(QString noticeDetail READ noticeDetail NOTIFY changed)
    //! The badge on the button that receives notices.
    Q_PROPERTY(bool badge READ badge NOTIFY changed)
    Q_PROPERTY(double duration READ duration CONSTANT)

public:
    explicit ConversationToolsViewModel(QObject* parent = nullptr);
    ~ConversationToolsViewModel() override;

    static constexpr double kCollapsedStart = 0.25;
    static double range(double height) { return std::max(height - 144, 0.0); }
    //! The strip's top edge inside an area `height` points high.
    static double top(double height, double position, double drag);
    //! The target button's centre line.
    static double anchor(double top, bool expanded) { return top + (expanded ? 66 : 22); }
    //! Where a finished drag leaves the strip; unchanged when it cannot move.
    static double dropped(double height, double position, double translation);
    //! The flying label at time `t` (0 to 1): centre x and y, scale and opacity.
    static QVariantMap flight(double t, double width, double height, double anchor);
    static QString detail(qsizetype count);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_room; }
    void setRoomID(const QString& room);
    ChatViewModel* chat() const { return m_chat; }
    void setChat(ChatViewModel* chat);
    bool panelOpen() const { return m_panelOpen; }
    void setPanelOpen(bool open);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool expanded() const { return m_expanded; }
    double position() const { return m_position; }
    double drag() const { return m_drag; }
    void setDrag(double drag);
    bool unread() const;
    bool noticeShown() const { return !m_notice.isEmpty(); }
    bool arrived() const { return m_arrived; }
    bool flying() const { return !m_notice.isEmpty() && !m_arrived; }
    int pulse() const { return m_pulse; }
    QString noticeTitle() const { return m_notice.isEmpty() ? QString() : m_notice.first().title; }
    QString noticeDetail() const { return detail(m_notice.size()); }
    bool badge() const { return unread() && (m_notice.isEmpty() || m_arrived); }
    double duration() const { return 0.52; }
    const TaskActivity& activity() const { return m_activity; }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void endDrag(double height, double translation);
    Q_INVOKABLE QVariantMap flightAt(double t, double width, double height) const;
    Q_INVOKABLE double topIn(double height) const { return top(height, m_position, m_drag); }
    Q_INVOKABLE double anchorIn(double height) const { return anchor(topIn(height), m_expanded); }

signals:
    void inputsChanged();
    void changed();

private:
    void storeChanged();
    void updateActive();
    void creationsChanged();
    void startNotice(QList<TaskActivity::Creation> notice);
    void clearNotice();
    QCoro::Task<> runNotice(std::stop_token stop);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_room;
    QPointer<ChatViewModel> m_chat;
    WatchedSignals<ChatViewModel> m_chatSignals;
    bool m_panelOpen = false;
    bool m_active = false;
    bool m_reduceMotion = false;
    bool m_started = false;
    QList<TaskActivity::Creation> m_creations;
    TaskActivity m_activity;
    QList<TaskActivity::Creation> m_notice;
    bool m_arrived = false;
    int m_pulse = 0;
    bool m_expanded = false;
    double m_position = kCollapsedStart;
    double m_drag = 0;
    std::stop_source m_noticeTask;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
