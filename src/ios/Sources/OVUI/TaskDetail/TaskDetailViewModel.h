#pragma once

#include "Files/OriginFile.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "TaskDetail/NodeListRow.h"
#include "TaskDetail/TaskOverview.h"
#include "TaskDetail/TaskTopology.h"
#include "Tasks/TaskAttempt.h"
#include "Tasks/Workspace.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <stop_token>

class AppStore;
class AccountSession;

//! The task screen of one board task: it loads the task's snapshot, metadata and delivered files,
//! and holds what its tabs, its node pages and its event timeline read: the tab, the selected
//! and the focused node, and the topology's zoom.
class TaskDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY inputsChanged)
    //! The board task's id, as the task route carries it.
    Q_PROPERTY(QString task READ taskKey WRITE setTaskKey NOTIFY inputsChanged)
    //! The node of the artifact the screen was opened for; empty for none.
    Q_PROPERTY(QString entryNode READ entryNode WRITE setEntryNode NOTIFY inputsChanged)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    Q_PROPERTY(QString room READ room NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool main READ main NOTIFY changed)
    Q_PROPERTY(bool traceMain READ traceMain NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QString originEvent READ originEvent NOTIFY changed)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    //! The tab shown: any value but 1 and 2 shows the overview.
    Q_PROPERTY(int shownTab READ shownTab NOTIFY tabChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QStringList failures READ failures NOTIFY changed)
    Q_PROPERTY(bool entryNotice READ entryNotice NOTIFY changed)
    Q_PROPERTY(TaskOverview overview READ overview NOTIFY changed)
    //! Delivered files.
    Q_PROPERTY(QList<OriginFile> files READ fileRows NOTIFY changed)
    //! The node list: {id, title, statusLabel, tone, hairline}.
    Q_PROPERTY(QList<NodeListRow> nodeRows READ nodeRows NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    //! The selected node's task id: the root of the node page sheet.
    Q_PROPERTY(QString selectedTask READ selectedTask NOTIFY selectionChanged)
    Q_PROPERTY(QString focusedNode READ focusedNode WRITE setFocusedNode NOTIFY selectionChanged)
    Q_PROPERTY(TaskTopology* topology READ topology CONSTANT)

public:
    explicit TaskDetailViewModel(QObject* parent = nullptr);
    ~TaskDetailViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString taskKey() const { return m_taskKey; }
    void setTaskKey(const QString& key);
    QString entryNode() const { return m_entryNode; }
    void setEntryNode(const QString& node);

    bool found() const { return m_found; }
    QString title() const { return m_state.title(); }
    QString statusLabel() const;
    QString statusTone() const;
    QString room() const { return m_state.task.roomID.value_or(QString()); }
    QString name() const { return m_state.task.title; }
    bool main() const;
    bool traceMain() const;
    QString source() const;
    QString originEvent() const;
    int tab() const { return m_tab; }
    void setTab(int tab);
    int shownTab() const { return m_tab == 1 || m_tab == 2 ? m_tab : 0; }
    bool loading() const { return m_loading; }
    QStringList failures() const { return m_failures; }
    bool entryNotice() const;
    TaskOverview overview() const;
    QList<OriginFile> fileRows() const;
    QList<NodeListRow> nodeRows() const;
    bool hasSelection() const { return m_selected.has_value(); }
    QString selectedTask() const { return m_selected ? m_selected->taskId : QString(); }
    QString focusedNode() const { return m_focused; }
    void setFocusedNode(const QString& taskId);
    TaskTopology* topology() { return &m_topology; }

    // What the node pages and the event timeline read.
    const TaskDetailState& state() const { return m_state; }
    QList<TaskNode> nodes() const { return m_state.nodes(); }
    QList<WorkspaceFile> files() const { return m_files; }
    //! The earlier attempts of the given nodes' task ids, from the metadata.
    QList<TaskAttempt> attempts(const QSet<QString>& current) const;
    //! The earlier attempts of every current node.
    QList<TaskAttempt> attempts() const;
    const std::optional<TaskNode>& selected() const { return m_selected; }
    //! The page's node as the current snapshot has it, else as it was when chosen.
    std::optional<TaskNode> node(const QString& taskId) const;
    //! The load key: the board task, the reload counter, the status and the statuses of the
    //! task's execution records.
    QStringList revision() const;

    //! Pull-to-refresh and "重新加载".
    Q_INVOKABLE void reload();
    //! A row of the node list.
    Q_INVOKABLE void selectRow(int index);
    //! A card of the topology, by its key.
    Q_INVOKABLE void selectCard(const QString& key);
    //! The node page sheet was dismissed.
    Q_INVOKABLE void clearSelection();

signals:
    void inputsChanged();
    void changed();
    void tabChanged();
    void selectionChanged();

private:
    void update();
    void restart();
    void select(const TaskNode& node);
    void openEntry();
    bool sameSession(const AccountSession& session) const;
    QCoro::Task<> load(std::stop_token stop);
    QCoro::Task<> loadFiles(AccountSession session, BoardTask task, std::stop_token stop);

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_taskKey;
    QString m_entryNode;
    bool m_found = false;
    bool m_openedEntry = false;
    int m_tab = 0;
    TaskDetailState m_state;
    QList<WorkspaceFile> m_files;
    QStringList m_failures;
    std::optional<TaskNode> m_selected;
    QString m_focused;
    int m_refresh = 0;
    bool m_loading = true;
    QStringList m_revision;
    std::stop_source m_load;
    TaskTopology m_topology;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
