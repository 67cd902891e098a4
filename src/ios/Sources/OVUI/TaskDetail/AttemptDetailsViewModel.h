#pragma once

#include "Store/RunningTasks.h"
#include "TaskDetail/AttemptEvent.h"
#include "TaskDetail/TaskDetailViewModel.h"
#include "TaskDetail/TaskEventListViewModel.h"
#include "Tasks/TaskAttempt.h"
#include "Tasks/Workspace.h"
#include "JSON/JSONValue.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

//! The sheet of one earlier attempt: who ran it, why review sent it back, what it delivered,
//! its events and its files. It reads the attempt's metadata unless the timeline already has it,
//! and shows nothing of metadata that is not this very attempt of this task.
class AttemptDetailsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskDetailViewModel* detail READ detail WRITE setDetail NOTIFY inputsChanged)
    //! The timeline whose read metadata stands in for a request; may stay unset.
    Q_PROPERTY(TaskEventListViewModel* events READ events WRITE setEvents NOTIFY inputsChanged)
    Q_PROPERTY(QString attempt READ attemptID WRITE setAttemptID NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool reviewShown READ reviewShown NOTIFY changed)
    Q_PROPERTY(QString executor READ executor NOTIFY changed)
    Q_PROPERTY(QString verdict READ verdict NOTIFY changed)
    //! "验收人 · …" when the review names one (even an empty name); empty otherwise.
    Q_PROPERTY(QString reviewer READ reviewer NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool longNote READ longNote NOTIFY changed)
    Q_PROPERTY(bool fullNote READ fullNote WRITE setFullNote NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString eventsTitle READ eventsTitle NOTIFY changed)
    Q_PROPERTY(QList<AttemptEvent> eventRows READ eventRows NOTIFY changed)
    Q_PROPERTY(bool filesShown READ filesShown NOTIFY changed)
    Q_PROPERTY(QString filesTitle READ filesTitle NOTIFY changed)
    Q_PROPERTY(QList<BrowserFile> files READ fileRows NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)

public:
    explicit AttemptDetailsViewModel(QObject* parent = nullptr);
    ~AttemptDetailsViewModel() override;

    TaskDetailViewModel* detail() const { return m_detail; }
    void setDetail(TaskDetailViewModel* detail);
    TaskEventListViewModel* events() const { return m_events; }
    void setEvents(TaskEventListViewModel* events);
    QString attemptID() const { return m_attemptID; }
    void setAttemptID(const QString& id);

    QString title() const { return m_attempt ? m_attempt->title : QString(); }
    bool reviewShown() const;
    QString executor() const;
    QString verdict() const;
    QString reviewer() const;
    QString note() const;
    bool longNote() const { return isLongNote(note()); }
    bool fullNote() const { return m_fullNote; }
    void setFullNote(bool full);
    QString summary() const;
    QString eventsTitle() const;
    QList<AttemptEvent> eventRows() const;
    bool filesShown() const { return m_files.has_value(); }
    QString filesTitle() const;
    QList<BrowserFile> fileRows() const;
    QString failure() const { return m_failure.value_or(QString()); }

    //! A note is long past 180 characters, or with 5 line breaks (a CR LF pair counts once).
    static bool isLongNote(const QString& note);

    Q_INVOKABLE void retry();

signals:
    void inputsChanged();
    void changed();

private:
    const JSONObject* review() const;
    void restart();
    QCoro::Task<> load(std::stop_token stop);

    QPointer<TaskDetailViewModel> m_detail;
    QPointer<TaskEventListViewModel> m_events;
    QString m_attemptID;
    std::optional<TaskAttempt> m_attempt;
    std::optional<JSONObject> m_meta;
    std::optional<QList<WorkspaceFile>> m_files;
    std::optional<QString> m_failure;
    bool m_fullNote = false;
    std::stop_source m_load;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
