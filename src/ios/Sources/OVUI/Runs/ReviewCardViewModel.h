#pragma once

#include "Runs/ReviewIssue.h"
#include "Store/StoreSignals.h"
#include "Tasks/Delivery.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppStore;

//! A review report in a run: the verdict with its issues, which the person ticks and adds to the
//! room's draft as a repair request addressed to the reviewer, and a shortcut to the one board
//! task of the room and project.
class ReviewCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY inputsChanged)
    Q_PROPERTY(QString eventID READ eventID WRITE setEventID NOTIFY inputsChanged)
    //! The run block that carries the report.
    Q_PROPERTY(int segment READ segment WRITE setSegment NOTIFY inputsChanged)
    //! The draft the repair text goes into: room id, "|" and the thread root id.
    Q_PROPERTY(QString draftKey READ draftKey WRITE setDraftKey NOTIFY inputsChanged)

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString roundLine READ roundLine NOTIFY changed)
    Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool writable READ writable NOTIFY changed)
    Q_PROPERTY(QList<ReviewIssue> issues READ issues NOTIFY changed)
    Q_PROPERTY(QString addTitle READ addTitle NOTIFY changed)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY changed)
    Q_PROPERTY(QString taskTitle READ taskTitle NOTIFY changed)

public:
    explicit ReviewCardViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QString eventID() const { return m_eventID; }
    void setEventID(const QString& event);
    int segment() const { return m_segment; }
    void setSegment(int segment);
    QString draftKey() const { return m_draftKey.isEmpty() ? m_roomID + u'|' : m_draftKey; }
    void setDraftKey(const QString& key);

    QString title() const { return m_report ? m_report->title : QString(); }
    QString roundLine() const;
    QString countsText() const;
    QString summary() const { return m_report ? m_report->summary.value_or(QString()) : QString(); }
    bool writable() const;
    QList<ReviewIssue> issues() const;
    QString addTitle() const;
    bool addEnabled() const;
    //! The one board task of this room and the report's project; empty without exactly one.
    QString taskTitle() const;
    const std::optional<ReviewReport>& report() const { return m_report; }

    Q_INVOKABLE void toggleIssue(const QString& issue);
    //! Adds the repair text of the ticked issues to the draft, addressed to the reviewer as a
    //! reply to the report, and clears the ticks.
    Q_INVOKABLE void add();
    Q_INVOKABLE void openTask();

signals:
    void inputsChanged();
    void changed();

private:
    void update();
    //! The report and its sender from the message's run segment.
    void read();
    std::optional<BoardTask> shortcut() const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    QString m_eventID;
    int m_segment = -1;
    QString m_draftKey;
    QString m_sender;
    std::optional<ReviewReport> m_report;
    QSet<QString> m_picked;
};
