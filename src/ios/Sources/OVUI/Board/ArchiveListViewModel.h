#pragma once

#include "Board/PullRefresh.h"
#include "Store/RunningTasks.h"
#include "Store/StoreSignals.h"
#include "Style/KeyedListModel.h"
#include "Tasks/Lifecycle.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! One archived task room of the list.
struct ArchiveRow {
    QString roomID;
    //! The matching board task's title, else the room's name, else its id.
    QString label;
    //! The matching board task's key; empty when no board task has the room.
    QString taskKey;

    friend bool operator==(const ArchiveRow&, const ArchiveRow&) = default;
};

class ArchiveRows : public KeyedListModel<ArchiveRow, &ArchiveRow::roomID> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { RoomRole = Qt::UserRole + 1, LabelRole, TaskKeyRole, StoreRole, ListRole };
    using KeyedListModel::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<ArchiveRow>& rows() const { return m_rows; }
    void apply(QList<ArchiveRow> rows) { applyRows(std::move(rows)); }
    //! Every row's action bar works on this store; its shortcuts go to this list.
    void setOwners(AppStore* store, QObject* list);

private:
    QPointer<AppStore> m_store;
    QPointer<QObject> m_list;
};

//! The sheet of archived task rooms, narrowed to one team when one is picked. It shows what the
//! store's last refresh loaded and loads nothing itself but through the store's refresh.
class ArchiveListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY storeChanged)
    //! The picked team's `name`; empty for every accessible team.
    Q_PROPERTY(QString team READ team WRITE setTeam NOTIFY changed)
    //! "全部可访问团队", then each team's display label.
    Q_PROPERTY(QStringList teamOptions READ teamOptions NOTIFY changed)
    Q_PROPERTY(int teamIndex READ teamIndex NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool reloadEnabled READ reloadEnabled NOTIFY changed)
    //! The text in place of an empty list; empty when rooms or an error are shown.
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool placeholderBusy READ placeholderBusy NOTIFY changed)
    //! The deletion notice; empty when none is shown.
    Q_PROPERTY(QString deletionNotice READ deletionNotice NOTIFY changed)
    Q_PROPERTY(PullRefresh* pulled READ pulled CONSTANT)
    Q_PROPERTY(ArchiveRows* rows READ rows CONSTANT)

public:
    explicit ArchiveListViewModel(QObject* parent = nullptr);

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString team() const { return m_team; }
    void setTeam(const QString& team);
    QStringList teamOptions() const;
    int teamIndex() const;
    QString error() const;
    bool reloadEnabled() const;
    QString placeholder() const;
    bool placeholderBusy() const;
    QString deletionNotice() const;
    PullRefresh* pulled() { return &m_pull; }
    ArchiveRows* rows() { return &m_rows; }

    //! Whether a room is listed for the picked team.
    bool passes(const ArchivedRoomList::Room& room) const;

    Q_INVOKABLE void chooseTeam(int option);
    Q_INVOKABLE void reload();
    Q_INVOKABLE void pull() { m_pull.pull(m_store); }
    //! Closes the sheet, then opens the room's archived history.
    Q_INVOKABLE void review(const QString& room);
    //! Closes the sheet, then opens the task.
    Q_INVOKABLE void openTask(const QString& task);
    Q_INVOKABLE void closeNotice();

signals:
    void storeChanged();
    void changed();
    //! The sheet is to close: a row navigates beneath it.
    void dismissRequested();

private:
    void update();

    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_team;
    ArchiveRows m_rows;
    PullRefresh m_pull;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
