#pragma once

#include "Board/PullRefresh.h"
#include "Board/TaskBoardRows.h"
#include "Conversation/InboxItem.h"
#include "Store/StoreSignals.h"
#include "Store/TaskBoardFilter.h"
#include "Store/TaskBoardListing.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppStore;

//! The task board: the store's filter as controls, the listing as sections of task rows, the
//! empty text and the refresh states. The collapsed sections live here, for the life of the
//! board; a change of search, mode or chosen project opens them all again.
class TaskBoardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! The inbox items the workbench hands on, as the inbox panel takes them.
    Q_PROPERTY(QVariant items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool byProject READ byProject NOTIFY changed)
    Q_PROPERTY(QString viewTitle READ viewTitle NOTIFY changed)
    Q_PROPERTY(QStringList viewOptions READ viewOptions CONSTANT)
    //! Per view option, whether it is in force: the mode chosen, and the reversal when on.
    Q_PROPERTY(QList<bool> viewChecks READ viewChecks NOTIFY changed)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY changed)
    //! "全部项目", then the titles of the listing's project groups.
    Q_PROPERTY(QStringList projectOptions READ projectOptions NOTIFY changed)
    Q_PROPERTY(QList<bool> projectChecks READ projectChecks NOTIFY changed)
    Q_PROPERTY(QString orderTitle READ orderTitle NOTIFY changed)
    Q_PROPERTY(QStringList orderOptions READ orderOptions CONSTANT)
    //! Per order option, whether it is the one chosen.
    Q_PROPERTY(QList<bool> orderChecks READ orderChecks NOTIFY changed)
    //! Empty while sections are shown.
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(PullRefresh* pulled READ pulled CONSTANT)
    Q_PROPERTY(TaskBoardRows* rows READ rows CONSTANT)

public:
    explicit TaskBoardViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QVariant items() const { return QVariant::fromValue(m_items); }
    void setItems(const QVariant& items);

    QString search() const;
    void setSearch(const QString& text);
    bool byProject() const;
    QString viewTitle() const;
    static QStringList viewOptions();
    QList<bool> viewChecks() const;
    QString projectTitle() const;
    QStringList projectOptions() const;
    //! The project in force among `projectOptions`: "全部项目" while none is chosen.
    QList<bool> projectChecks() const;
    QString orderTitle() const;
    static QStringList orderOptions();
    QList<bool> orderChecks() const;
    QString emptyMessage() const { return m_emptyMessage; }
    bool loading() const;
    PullRefresh* pulled() { return &m_pull; }
    TaskBoardRows* rows() { return &m_rows; }
    const QSet<QString>& collapsed() const { return m_collapsed; }

    //! "按状态", "按项目", "反转顺序".
    Q_INVOKABLE void chooseView(int option);
    //! 0 all projects, then the project groups in `projectOptions` order.
    Q_INVOKABLE void chooseProject(int option);
    Q_INVOKABLE void chooseOrder(int option);
    Q_INVOKABLE void toggle(const QString& group);
    Q_INVOKABLE void open(const QString& task);
    //! The refresh button: not awaited, and a second one waits for no one.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void pull() { m_pull.pull(m_store); }

    //! The responsible agent as the row shows it: the text before its first ":".
    static QString assigneeName(const QString& assignee);
    //! The colour token of a status word's stage.
    static QString statusColor(const QString& status);

signals:
    void storeChanged();
    void itemsChanged();
    void changed();

private:
    struct FilterKey {
        QString search;
        bool byProject = false;
        std::optional<QString> selected;
        bool operator==(const FilterKey&) const = default;
    };
    void boardChanged();
    void update();
    void changeFilter(const std::function<void(TaskBoardFilter&)>& change);
    TaskBoardRow taskRow(const QString& group, const BoardTask& task) const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    StoreSignals m_boardSignals;
    QList<InboxItem> m_items;
    std::optional<FilterKey> m_filter;
    QSet<QString> m_collapsed;
    QList<TaskBoardListing::Group> m_projects;
    QString m_emptyMessage;
    TaskBoardRows m_rows;
    PullRefresh m_pull;
};
