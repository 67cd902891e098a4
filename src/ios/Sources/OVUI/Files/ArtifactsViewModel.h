#pragma once

#include "Files/Artifacts.h"
#include "Files/BrowserFile.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Style/KeyedListModel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

class AppStore;

//! One drawn row of the artifact list at its level.
class ArtifactsViewModel;

struct ArtifactRow {
    enum class Kind { Group, Task, Header, Failure, Progress, File, Empty };
    QString key;
    Kind kind = Kind::Empty;
    QString title;
    QString subtitle;
    QString icon;
    //! Group rows: the group id; task and header rows: the board task id.
    QString id;
    BrowserFile file;
    QString origin;
    ArtifactTarget target;
    friend bool operator==(const ArtifactRow&, const ArtifactRow&) = default;
};

class ArtifactRows : public KeyedListModel<ArtifactRow, &ArtifactRow::key> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        IconRole,
        IdRole,
        FileRole,
        OriginRole,
        TargetRole,
        ArtifactsRole,
        StoreRole
    };
    explicit ArtifactRows(ArtifactsViewModel* artifacts);
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void apply(QList<ArtifactRow> rows) { applyRows(std::move(rows)); }
    const QList<ArtifactRow>& rows() const { return m_rows; }

private:
    ArtifactsViewModel* m_artifacts;
};

//! The files tasks delivered, drilled down by project, task and file, with the team, type and
//! order filters; the selection lives in the store. Each task's files, date, failures and nodes
//! are read one task after the other, and read again only when the load key changes.
class ArtifactsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! Loads run while the screen is on screen; leaving cancels the running one.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)
    Q_PROPERTY(ArtifactRows* rows READ rowModel CONSTANT)
    //! Every task of the key is read.
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(QString level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString teamLabel READ teamLabel NOTIFY changed)
    Q_PROPERTY(QStringList teamOptions READ teamOptions NOTIFY changed)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY changed)
    Q_PROPERTY(QStringList typeOptions READ typeOptions NOTIFY changed)
    Q_PROPERTY(QStringList extensionOptions READ extensionOptions NOTIFY changed)
    Q_PROPERTY(QString orderLabel READ orderLabel NOTIFY changed)
    Q_PROPERTY(QStringList orderOptions READ orderOptions CONSTANT)
    Q_PROPERTY(bool crumbsShown READ crumbsShown NOTIFY changed)
    Q_PROPERTY(QString projectCrumb READ projectCrumb NOTIFY changed)
    Q_PROPERTY(bool projectCrumbEnabled READ taskShown NOTIFY changed)
    Q_PROPERTY(bool taskCrumbShown READ taskShown NOTIFY changed)

public:
    explicit ArtifactsViewModel(QObject* parent = nullptr);
    ~ArtifactsViewModel() override;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    ArtifactRows* rowModel() { return &m_rows; }
    const Artifacts::Entries& entries() const { return m_entries; }
    const std::optional<QList<Artifacts::Revision>>& loaded() const { return m_loaded; }
    int retry() const { return m_retry; }
    bool complete() const { return m_loaded.has_value(); }

    //! The scroll position's identity: the task, else the project, else "all".
    QString level() const;
    QString teamLabel() const;
    QStringList teamOptions() const;
    QString typeLabel() const;
    //! "全部类型", the five kinds, then "按扩展名" when there is an extension.
    QStringList typeOptions() const;
    QStringList extensionOptions() const;
    QString orderLabel() const;
    static QStringList orderOptions();
    bool crumbsShown() const;
    QString projectCrumb() const;
    bool taskShown() const;

    Q_INVOKABLE void chooseTeam(int index);
    //! True when the item opens the extension submenu instead.
    Q_INVOKABLE bool chooseType(int index);
    Q_INVOKABLE void chooseExtension(int index);
    Q_INVOKABLE void chooseOrder(int index);
    //! "刷新产物" and a task's "重试": every task is read again.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openGroup(const QString& id);
    Q_INVOKABLE void openTask(const QString& id);
    //! The header row: the task's detail screen.
    Q_INVOKABLE void openDetail(const QString& id);
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void showProject();

    //! The project groups as the list shows them.
    QList<TaskBoardListing::Group> groups() const;
    QList<ArtifactRow> rows() const;

signals:
    void storeChanged();
    void changed();
    void levelChanged();

private:
    QList<BoardTask> tasks() const;
    void select(const std::function<void(ArtifactSelection&)>& change);
    //! Starts a load when the key changed; redraws in any case.
    void update();
    void rebuild();
    QCoro::Task<> load(std::stop_token stop);
    static QCoro::Task<Artifacts::Entry> read(APIClient& api, AccountSession session,
                                              BoardTask task, std::stop_token stop);
    void addOutputs(QList<ArtifactRow>& rows, const BoardTask& task) const;

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    int m_retry = 0;
    std::optional<QList<Artifacts::Revision>> m_loaded;
    std::optional<QList<Artifacts::Revision>> m_key;
    Artifacts::Entries m_entries;
    std::stop_source m_load;
    bool m_shown = false;
    QString m_level = QStringLiteral("all");
    ArtifactRows m_rows;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
