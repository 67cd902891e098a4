#pragma once

#include "Store/RunningTasks.h"
#include "TaskDetail/NodeOutputCatalog.h"
#include "TaskDetail/NodeOutputGroup.h"
#include "TaskDetail/NodeSource.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

#include "TaskDetail/TaskDetailViewModel.h"

//! One node page: its two tabs, the scope of its outputs panel and the outputs it has read,
//! which survive switching tabs and scopes.
class NodeDetailsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskDetailViewModel* detail READ detail WRITE setDetail NOTIFY inputsChanged)
    //! The page's own node, by task id.
    Q_PROPERTY(QString node READ node WRITE setNode NOTIFY inputsChanged)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY changed)
    //! Whether the page's node is known; a link to no node opens an empty page.
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    //! The task id of the node the summary shows.
    Q_PROPERTY(QString current READ current NOTIFY changed)
    Q_PROPERTY(bool hasScope READ hasScope NOTIFY changed)
    Q_PROPERTY(QString scopeLabel READ scopeLabel NOTIFY changed)
    //! The menu's sources.
    Q_PROPERTY(QList<NodeSource> scopeItems READ scopeItems NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QList<NodeOutputGroup> groups READ groups NOTIFY changed)
    Q_PROPERTY(bool retryShown READ retryShown NOTIFY changed)

public:
    explicit NodeDetailsViewModel(QObject* parent = nullptr);
    ~NodeDetailsViewModel() override;

    TaskDetailViewModel* detail() const { return m_detail; }
    void setDetail(TaskDetailViewModel* detail);
    QString node() const { return m_node; }
    void setNode(const QString& node);
    int tab() const { return m_tab; }
    void setTab(int tab);
    bool exists() const;
    QString current() const;
    bool hasScope() const { return m_scope.has_value(); }
    QString scopeLabel() const;
    QList<NodeSource> scopeItems() const;
    bool loading() const { return m_loading; }
    QString countText() const;
    QString notice() const;
    QList<NodeOutputGroup> groups() const;
    bool retryShown() const { return !m_loading && unresolved(); }
    const NodeOutputCatalog& catalog() const { return m_catalog; }

    //! An empty id chooses all nodes.
    Q_INVOKABLE void choose(const QString& id);
    Q_INVOKABLE void retry();
    //! The page came on screen: its node becomes the screen's focused node.
    Q_INVOKABLE void appear();

signals:
    void inputsChanged();
    void changed();

private:
    QList<NodeOutputSource> sources() const;
    QList<NodeOutputSource> visible() const;
    bool unresolved() const;
    void planChanged();
    void restart();
    QCoro::Task<> load(std::stop_token stop);

    QPointer<TaskDetailViewModel> m_detail;
    QString m_node;
    std::optional<QString> m_scope;
    int m_tab = 0;
    NodeOutputCatalog m_catalog;
    int m_retry = 0;
    bool m_loading = true;
    std::optional<std::pair<QList<NodeOutputSource>, int>> m_request;
    std::stop_source m_load;
    QString m_shown; // the current node last reported as focused
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
