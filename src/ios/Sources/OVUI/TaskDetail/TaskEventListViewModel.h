#pragma once

#include "Store/RunningTasks.h"
#include "TaskDetail/AttemptRow.h"
#include "TaskDetail/TaskEventEntry.h"
#include "Tasks/TaskEvent.h"
#include "JSON/JSONValue.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

#include "TaskDetail/TaskDetailViewModel.h"

//! The events tab's timeline: the task's own events merged with those of its nodes and
//! earlier attempts, whose metadata it reads once each; what could not be read is counted and
//! can be asked for again.
class TaskEventListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskDetailViewModel* detail READ detail WRITE setDetail NOTIFY inputsChanged)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    //! "N 个节点暂无可读事件记录" once loaded with ids missing; empty otherwise.
    Q_PROPERTY(QString failedText READ failedText NOTIFY changed)
    Q_PROPERTY(bool emptyShown READ emptyShown NOTIFY changed)
    Q_PROPERTY(QList<TaskEventEntry> rows READ rows NOTIFY changed)
    Q_PROPERTY(QList<AttemptRow> attempts READ attemptRows NOTIFY changed)

public:
    explicit TaskEventListViewModel(QObject* parent = nullptr);
    ~TaskEventListViewModel() override;

    TaskDetailViewModel* detail() const { return m_detail; }
    void setDetail(TaskDetailViewModel* detail);
    QString header() const;
    bool loading() const { return m_loading; }
    QString failedText() const;
    bool emptyShown() const { return m_events.isEmpty() && !m_loading && failed().isEmpty(); }
    QList<TaskEventEntry> rows() const;
    QList<AttemptRow> attemptRows() const;
    //! Node and attempt ids whose metadata is not read (yet).
    QSet<QString> failed() const;
    //! The metadata of a node or attempt read here.
    std::optional<JSONObject> cached(const QString& id) const;
    const QList<TaskEvent>& events() const { return m_events; }

    Q_INVOKABLE void retry();
    //! A node link: its page opens.
    Q_INVOKABLE void openNode(const QString& taskId);

signals:
    void inputsChanged();
    void changed();

private:
    void restart();
    QCoro::Task<> load(std::stop_token stop);

    QPointer<TaskDetailViewModel> m_detail;
    QList<TaskEvent> m_events;
    QMap<QString, JSONObject> m_history;
    bool m_loading = true;
    std::stop_source m_load;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
