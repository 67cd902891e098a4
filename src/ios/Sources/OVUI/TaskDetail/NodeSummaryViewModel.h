#pragma once

#include "Store/RunningTasks.h"
#include "TaskDetail/AttemptRow.h"
#include "TaskDetail/NodeLink.h"
#include "Tasks/TaskSnapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

#include "TaskDetail/TaskDetailViewModel.h"

//! The summary tab of a node page: the node's facts, the summary of its execution read from
//! its metadata, its earlier attempts and its upstream and downstream links. A host makes one
//! per node, so each node starts afresh.
class NodeSummaryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskDetailViewModel* detail READ detail WRITE setDetail NOTIFY inputsChanged)
    //! The node's task id.
    Q_PROPERTY(QString node READ node WRITE setNode NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QString assignee READ assignee NOTIFY changed)
    Q_PROPERTY(QString spec READ spec NOTIFY changed)
    //! "修订说明" or "执行说明" above an open summary; empty for the folded "执行结果".
    Q_PROPERTY(QString summaryHeading READ summaryHeading NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QList<AttemptRow> attempts READ attemptRows NOTIFY changed)
    Q_PROPERTY(QList<NodeLink> upstream READ upstream NOTIFY changed)
    Q_PROPERTY(QList<NodeLink> downstream READ downstream NOTIFY changed)

public:
    explicit NodeSummaryViewModel(QObject* parent = nullptr);
    ~NodeSummaryViewModel() override;

    TaskDetailViewModel* detail() const { return m_detail; }
    void setDetail(TaskDetailViewModel* detail);
    QString node() const { return m_node; }
    void setNode(const QString& node);

    QString title() const;
    QString statusLabel() const;
    QString statusTone() const;
    QString assignee() const;
    QString spec() const;
    QString summaryHeading() const;
    QString summary() const { return m_summary.value_or(QString()); }
    QString error() const;
    bool loading() const { return m_loading; }
    QList<AttemptRow> attemptRows() const;
    QList<NodeLink> upstream() const;
    QList<NodeLink> downstream() const;

    Q_INVOKABLE void retry();

signals:
    void inputsChanged();
    void changed();

private:
    std::optional<TaskNode> shown() const;
    QString status() const;
    QList<NodeLink> links(const QStringList& ids) const;
    void restart();
    QCoro::Task<> load(std::stop_token stop);

    QPointer<TaskDetailViewModel> m_detail;
    QString m_node;
    std::optional<QString> m_summary;
    std::optional<QString> m_error;
    bool m_loading = false;
    int m_retry = 0;
    QStringList m_key;
    std::stop_source m_load;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
