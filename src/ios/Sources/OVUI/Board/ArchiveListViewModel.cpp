/*
 * Turns the store's archived rooms into list rows, and its state into the texts and options around
 * them. A new store, a newly picked team or a watched store signal leads to update(), which
 * filters the rooms, matches them with board tasks, hands the rows to the model and emits changed.
 * The remaining getters compute from the store on each call, so that one signal is enough to
 * refresh them. Without a store the list is empty.
 */
#include "Board/ArchiveListViewModel.h"

#include "Store/AppStore.h"

using namespace Qt::StringLiterals;

QVariant ArchiveRows::data(const QModelIndex& index, int role) const {
    // Refuses an invalid index, a row out of range and an index with a parent, so the row lookup
    // below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ArchiveRow& row = m_rows.at(index.row());
    switch (role) {
    case RoomRole:
        return row.roomID;
    case Qt::DisplayRole:
    case LabelRole:
        return row.label;
    case TaskKeyRole:
        return row.taskKey;
    case StoreRole:
        return QVariant::fromValue(m_store.data());
    case ListRole:
        return QVariant::fromValue(m_list.data());
    default:
        return {};
    }
}

QHash<int, QByteArray> ArchiveRows::roleNames() const {
    return {{RoomRole, "roomID"},
            {LabelRole, "label"},
            {TaskKeyRole, "taskKey"},
            {StoreRole, "store"},
            {ListRole, "list"}};
}

void ArchiveRows::setOwners(AppStore* store, QObject* list) {
    m_store = store;
    m_list = list;
    // Store and list are shared by all rows and are not part of ArchiveRow, so comparing rows
    // could not reveal this change; it is announced for the whole range. An empty model has no
    // last row to name.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {StoreRole, ListRole});
}

ArchiveListViewModel::ArchiveListViewModel(QObject* parent) : QObject(parent) {}

void ArchiveListViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_storeSignals.watch(store,
                         {&AppStore::teamsChanged, &AppStore::archivedChanged,
                          &AppStore::archiveErrorChanged, &AppStore::loadingChanged,
                          &AppStore::tasksChanged, &AppStore::deletedRoomChanged},
                         this, &ArchiveListViewModel::update);
    // The rows get the new store before storeChanged and the rebuild, so handlers of either
    // already read it through StoreRole.
    m_rows.setOwners(store, this);
    emit storeChanged();
    update();
}

void ArchiveListViewModel::setTeam(const QString& team) {
    if (m_team == team)
        return;
    m_team = team;
    update();
}

QStringList ArchiveListViewModel::teamOptions() const {
    QStringList options{u"全部可访问团队"_s};
    if (m_store)
        for (const Team& team : m_store->teams())
            options.append(team.title());
    return options;
}

int ArchiveListViewModel::teamIndex() const {
    if (m_team.isEmpty() || !m_store)
        return 0;
    const QList<Team>& teams = m_store->teams();
    for (qsizetype at = 0; at < teams.size(); ++at)
        if (teams.at(at).name == m_team)
            return int(at) + 1;
    // A picked team that left the store still filters; the picker shows no option for it.
    return -1;
}

void ArchiveListViewModel::chooseTeam(int option) {
    // The upper bound is inclusive because option 0 stands for all teams: with 3 teams, options 0
    // to 3 are valid and option 3 is teams().at(2).
    if (!m_store || option < 0 || option > m_store->teams().size())
        return;
    setTeam(option == 0 ? QString() : m_store->teams().at(option - 1).name);
}

// A room's teamName may hold the picked team's name or its title. The title counts only while the
// store still has that team. Once a team is picked, a room without a text teamName is left out,
// and the call needs a store, which update() ensures.
bool ArchiveListViewModel::passes(const ArchivedRoomList::Room& room) const {
    if (m_team.isEmpty())
        return true;
    if (!room.room_meta || !room.room_meta->contains(u"teamName"_s))
        return false;
    const std::optional<QString> name = room.room_meta->value(u"teamName"_s).string();
    if (!name)
        return false;
    if (*name == m_team)
        return true;
    for (const Team& team : m_store->teams())
        if (team.name == m_team)
            return *name == team.title();
    return false;
}

QString ArchiveListViewModel::error() const {
    return m_store ? m_store->archiveErrorText() : QString();
}

bool ArchiveListViewModel::reloadEnabled() const {
    return m_store && !m_store->loading();
}

QString ArchiveListViewModel::placeholder() const {
    // An error or existing rows suppress the placeholder even during loading, so a reload does not
    // cover a filled list.
    if (!m_store || m_store->archiveError() || !m_rows.rows().isEmpty())
        return {};
    if (m_store->loading())
        return u"读取归档…"_s;
    return m_team.isEmpty() ? u"暂无归档房间"_s : u"该团队暂无归档房间"_s;
}

bool ArchiveListViewModel::placeholderBusy() const {
    // A placeholder that is not empty implies a store, so the left test guards the access on the
    // right.
    return !placeholder().isEmpty() && m_store->loading();
}

QString ArchiveListViewModel::deletionNotice() const {
    if (!m_store || !m_store->deletedRoom())
        return {};
    return u"已删除「"_s + *m_store->deletedRoom() + u"」及关联任务文件"_s;
}

void ArchiveListViewModel::closeNotice() {
    if (m_store)
        m_store->setDeletedRoom(std::nullopt);
}

void ArchiveListViewModel::reload() {
    // Uses the detached refresh, not m_pull, so the pull's refreshing flag stays as it is and the
    // refresh does not depend on this object.
    if (reloadEnabled())
        PullRefresh::start(m_store);
}

void ArchiveListViewModel::review(const QString& room) {
    // Emitted before the checks, so the sheet closes even when the room is no longer in the
    // archive.
    emit dismissRequested();
    if (!m_store)
        return;
    for (const ArchivedRoomList::Room& archived : m_store->archived())
        if (archived.room_id == room) {
            // The task is handed to m_running because the coroutine outlasts this call.
            m_running.start(m_store->openArchive(archived));
            return;
        }
}

void ArchiveListViewModel::openTask(const QString& task) {
    emit dismissRequested();
    if (!m_store || task.isEmpty())
        return;
    m_store->push(Route::task(task));
}

void ArchiveListViewModel::update() {
    QList<ArchiveRow> rows;
    if (m_store) {
        for (const ArchivedRoomList::Room& room : m_store->archived()) {
            if (!passes(room))
                continue;
            ArchiveRow row{room.room_id, room.name.value_or(room.room_id), {}};
            // The first board task with this room replaces the label and supplies the key; without
            // one, the label stays the room's name or, when it has none, its id.
            for (const BoardTask& task : m_store->tasks())
                if (task.roomID == room.room_id) {
                    row.label = task.title;
                    row.taskKey = task.id;
                    break;
                }
            rows.append(row);
        }
    }
    m_rows.apply(std::move(rows));
    // Emitted even when the rows come out the same, since loading, the error or the deletion
    // notice may have changed.
    emit changed();
}
