#pragma once

#include "Room/ChatMessage.h"
#include "Room/RunProcess.h"
#include "Runs/ProcessRowModel.h"
#include "Runs/RunViewState.h"
#include "Runs/RunWaits.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_DECLARE_METATYPE(RunProcess)

class AppStore;

//! The collapsible process timeline of one agent run: a header that sums the run up and, while
//! open, one row per display step gathered into sub-agent groups. Open states live in the chat
//! screen's `RunViewState`; the only timer is the redraw at a wait's deadline.
class ProcessViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    Q_PROPERTY(QString eventID READ eventID WRITE setEventID NOTIFY inputsChanged)
    //! The run segment of the message whose process this is; -1 with `process` given.
    Q_PROPERTY(int segment READ segment WRITE setSegment NOTIFY inputsChanged)
    //! A process folded into a conversation row (a `RunProcess`), in place of a segment's.
    Q_PROPERTY(QVariant process READ processValue WRITE setProcessValue NOTIFY inputsChanged)
    //! The thread of the chat screen, for a process folded into one of its rows.
    Q_PROPERTY(QString thread MEMBER m_thread NOTIFY inputsChanged)
    Q_PROPERTY(QString searchSummary READ searchSummary WRITE setSearchSummary NOTIFY inputsChanged)
    Q_PROPERTY(RunViewState* runState READ state WRITE setState NOTIFY inputsChanged)
    Q_PROPERTY(bool accessibilitySize READ accessibilitySize WRITE setAccessibilitySize NOTIFY
                   inputsChanged)

    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(bool live READ live NOTIFY changed)
    Q_PROPERTY(QString liveTitle READ statusTitle NOTIFY changed)
    Q_PROPERTY(QString counts READ counts NOTIFY changed)
    Q_PROPERTY(QString countsColor READ countsColor NOTIFY changed)
    Q_PROPERTY(QString waitTitle READ waitTitle NOTIFY changed)
    Q_PROPERTY(bool checkmark READ checkmark NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool failureMark READ failureMark NOTIFY changed)
    Q_PROPERTY(QString chevron READ chevron NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY changed)
    Q_PROPERTY(ProcessRowModel* rows READ rows CONSTANT)

public:
    //! Timers run at most this long before they look at the deadline again.
    static constexpr qint64 kLongestWaitMs = 24LL * 60 * 60 * 1000;

    explicit ProcessViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QString eventID() const { return m_eventID; }
    void setEventID(const QString& event);
    int segment() const { return m_segment; }
    void setSegment(int segment);
    QVariant processValue() const;
    void setProcessValue(const QVariant& value);
    QString searchSummary() const { return m_searchSummary; }
    void setSearchSummary(const QString& step);
    RunViewState* state() const { return m_state; }
    void setState(RunViewState* state);
    bool accessibilitySize() const { return m_accessibilitySize; }
    void setAccessibilitySize(bool accessibility);

    bool expanded() const;
    bool live() const { return active() && !m_wait; }
    bool active() const;
    QString statusTitle() const;
    QString counts() const;
    QString countsColor() const {
        return active() ? QStringLiteral("running") : QStringLiteral("muted");
    }
    QString waitTitle() const;
    bool checkmark() const;
    QString statusText() const;
    bool failureMark() const;
    QString chevron() const;
    QString accessibleLabel() const;
    QString accessibleValue() const;
    ProcessRowModel* rows() { return &m_rows; }
    const std::optional<RunWait>& wait() const { return m_wait; }
    const QTimer& deadline() const { return m_deadline; }

    //! Opens or closes the step list; opening tells the chat screen the person inspects.
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void toggleGroup(const QString& group);
    //! A tap on a step row. True when the failure sheet shows instead (a failed, closed row at
    //! an accessibility text size); the row stays closed then.
    Q_INVOKABLE bool activateRow(const QString& step);
    //! The details of a step for the failure sheet.
    Q_INVOKABLE QVariantList details(const QString& step) const;
    //! The long form of a step's time for its tip, read only when a time column asks.
    Q_INVOKABLE QString elapsedDetail(const QString& step) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

private:
    QString timelineKey() const;
    void watch();
    void update();
    void reveal();
    void armDeadline();
    //! The given process, the one a conversation row folds, or the message segment's.
    RunProcess resolveProcess() const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QPointer<RunViewState> m_state;
    QMetaObject::Connection m_stateSignal;
    QString m_roomID;
    QString m_eventID;
    int m_segment = -1;
    std::optional<RunProcess> m_given;
    QString m_searchSummary;
    QString m_thread;
    bool m_accessibilitySize = false;
    bool m_ready = false;

    std::optional<ChatMessage> m_message;
    RunProcess m_process;
    std::optional<RunWait> m_wait;
    ProcessRowModel m_rows;
    QTimer m_deadline;
};
