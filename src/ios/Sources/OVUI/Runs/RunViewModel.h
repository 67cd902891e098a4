#pragma once

#include "Room/ChatMessage.h"
#include "Runs/RunSegmentModel.h"
#include "Runs/RunViewState.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;

//! One agent-run message inside a chat bubble: a message with an execution record shows only
//! its status row; any other shows its segments one below the other.
class RunViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    Q_PROPERTY(QString eventID READ eventID WRITE setEventID NOTIFY inputsChanged)
    //! The user whose leading address is hidden from agent text; empty for none.
    Q_PROPERTY(
        QString hiddenRecipient READ hiddenRecipient WRITE setHiddenRecipient NOTIFY inputsChanged)

    //! Handed on to the pieces: the room search's step, progressive reveal, the draft the review
    //! card adds to, and the chat screen's state of its run views.
    Q_PROPERTY(QString searchSummary MEMBER m_searchSummary NOTIFY inputsChanged)
    Q_PROPERTY(bool progressive MEMBER m_progressive NOTIFY inputsChanged)
    Q_PROPERTY(QString draftKey MEMBER m_draftKey NOTIFY inputsChanged)
    Q_PROPERTY(RunViewState* runState MEMBER m_runState NOTIFY inputsChanged)

    Q_PROPERTY(bool execution READ execution NOTIFY changed)
    Q_PROPERTY(bool executionRunning READ executionRunning NOTIFY changed)
    Q_PROPERTY(QString executionText READ executionText NOTIFY changed)
    Q_PROPERTY(QString executionSymbol READ executionSymbol NOTIFY changed)
    Q_PROPERTY(QString latestID READ latestID NOTIFY changed)
    Q_PROPERTY(RunSegmentModel* segments READ segments CONSTANT)

public:
    explicit RunViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QString eventID() const { return m_eventID; }
    void setEventID(const QString& event);
    QString hiddenRecipient() const { return m_hiddenRecipient; }
    void setHiddenRecipient(const QString& user);

    bool execution() const { return m_execution; }
    bool executionRunning() const { return m_executionRunning; }
    QString executionText() const { return m_executionText; }
    QString executionSymbol() const { return m_executionSymbol; }
    QString latestID() const { return m_message ? m_message->latestID : QString(); }
    RunSegmentModel* segments() { return &m_segments; }
    const QTimer& deadline() const { return m_deadline; }

    //! The execution status row of a status word; `stopping` when the person's stop waits.
    struct StatusRow {
        bool running = false;
        QString text;
        QString symbol;
        bool operator==(const StatusRow&) const = default;
    };
    static StatusRow statusRow(const QString& status, bool stopping, const QString& body);

signals:
    void inputsChanged();
    void changed();

private:
    void update();
    QList<RunSegmentRow> segmentRows(const ChatMessage& message);
    RunSegmentRow blockRow(const ChatMessage& message, const RunSegment& segment,
                           const QList<QuestionRequest>& questions) const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    QString m_eventID;
    QString m_hiddenRecipient;
    QString m_searchSummary;
    bool m_progressive = false;
    QString m_draftKey;
    RunViewState* m_runState = nullptr;
    std::optional<ChatMessage> m_message;
    bool m_execution = false;
    bool m_executionRunning = false;
    QString m_executionText;
    QString m_executionSymbol;
    RunSegmentModel m_segments;
    //! Redraws the question views once their deadline passes.
    QTimer m_deadline;
};
