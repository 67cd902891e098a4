#pragma once

#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Traces/TaskTraceLoad.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <stop_token>

class AppStore;

//! The trace section of a task: the action button that reads, retries or refreshes the traces,
//! the button that folds it all away, the error line and the report for the panel. It owns the
//! task's trace load and runs the fetch whenever a request starts; folding away abandons a fetch
//! still running.
class TaskTraceSectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    //! The board task's key.
    Q_PROPERTY(QString task READ task WRITE setTask NOTIFY inputsChanged)
    //! A main task's traces are asked for without its project.
    Q_PROPERTY(bool main READ main WRITE setMain NOTIFY inputsChanged)
    Q_PROPERTY(QString actionTitle READ actionTitle NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(bool collapsible READ collapsible NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    //! The `TaskTraceReport` for the panel, in a variant; invalid without one.
    Q_PROPERTY(QVariant report READ report NOTIFY changed)

public:
    explicit TaskTraceSectionViewModel(QObject* parent = nullptr);
    ~TaskTraceSectionViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString task() const { return m_task; }
    void setTask(const QString& task);
    bool main() const { return m_main; }
    void setMain(bool main);

    const TaskTraceLoad& state() const { return m_state; }
    QString actionTitle() const;
    bool actionEnabled() const { return !m_state.request; }
    bool collapsible() const { return !(m_state == TaskTraceLoad{}); }
    QString error() const { return m_state.error.value_or(QString()); }
    bool hasReport() const { return m_state.report.has_value(); }
    QVariant report() const;

    //! Starts a request unless one runs, and its fetch.
    Q_INVOKABLE void act();
    //! Back to the empty state; a fetch still running is abandoned.
    Q_INVOKABLE void collapse();

    //! The fetch of one request, for callers that wait: reads and validates the task's traces
    //! and hands the outcome to the load state.
    QCoro::Task<> load(QUuid request);

signals:
    void inputsChanged();
    void changed();

private:
    std::stop_source m_fetch;
    QPointer<AppStore> m_store;
    QString m_task;
    bool m_main = false;
    TaskTraceLoad m_state;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
