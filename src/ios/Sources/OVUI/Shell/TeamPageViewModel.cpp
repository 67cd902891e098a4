/*
 * Derives a team page from the store. The setters, the end of QML construction and four store
 * signals all lead to `update`, which finds the team by name, fills the header values and both
 * member lists, and ends in `follow`, which decides whether a room load starts.
 */
#include "Shell/TeamPageViewModel.h"

#include "Errors/Attempt.h"
#include "Store/AppStore.h"

#include <algorithm>

namespace {

//! Bound to the page; a failed load is ignored and the page keeps the synced state.
QCoro::Task<> loadTeamRoom(QPointer<AppStore> store, QString room, std::stop_token stop) {
    // The parameters are held by value because the coroutine can outlive the call, and the guarded
    // pointer is null if the store has gone.
    if (!store)
        co_return;
    co_await attempt(store->loadRoom(room, stop));
}

QList<TeamMemberRow> rowsOf(const QList<TeamDirectory::Entry>& entries, bool agents,
                            const QString& room) {
    QList<TeamMemberRow> rows;
    rows.reserve(entries.size());
    for (const TeamDirectory::Entry& entry : entries)
        rows.append(TeamMemberRow::from(entry, agents, room));
    return rows;
}

} // namespace

TeamPageViewModel::TeamPageViewModel(QObject* parent) : QObject(parent) {}

TeamPageViewModel::~TeamPageViewModel() {
    m_load.request_stop();
}

void TeamPageViewModel::setStore(AppStore* store) {
    if (m_store == store)
        return;
    m_store = store;
    m_people.setStore(store);
    m_agents.setStore(store);
    m_storeSignals.watch(m_store,
                         {&AppStore::teamsChanged, &AppStore::matrixChanged,
                          &AppStore::workersChanged, &AppStore::sessionChanged},
                         this, &TeamPageViewModel::update);
    // Another store is another room, even under the same id.
    m_loadKey.reset();
    emit storeChanged();
    update();
}

void TeamPageViewModel::setTeamName(const QString& name) {
    if (m_teamName == name)
        return;
    m_teamName = name;
    emit teamNameChanged();
    update();
}

void TeamPageViewModel::componentComplete() {
    // Must be cleared before `update`, or `follow` would return without starting the load.
    m_building = false;
    update();
}

void TeamPageViewModel::update() {
    const Team* team = nullptr;
    if (m_store) {
        // `team` points into the store's own list, so it is used only before the first signal
        // below can let that list change.
        const auto found = std::ranges::find_if(
            m_store->teams(), [&](const Team& candidate) { return candidate.name == m_teamName; });
        if (found != m_store->teams().end())
            team = &*found;
    }
    Shown now;
    TeamDirectory directory;
    bool synced = false;
    if (team) {
        now.roomID = team->teamRoomID.value_or(QString());
        now.title = team->title();
        const MatrixState& matrix = m_store->matrix();
        const auto room = matrix.rooms.constFind(now.roomID);
        synced = room != matrix.rooms.cend();
        now.available = synced;
        const std::optional<QString> user =
            m_store->session() ? std::optional(m_store->session()->userID()) : std::nullopt;
        directory = team->directory(synced ? room->members : QMap<QString, QString>(),
                                    m_store->workers(), user);
        now.summary = directory.summary;
    }
    // The summary was already copied, so a known team whose room is not synced keeps its title and
    // summary while both lists empty.
    if (!now.available)
        directory = {};
    m_people.setRows(rowsOf(directory.people, false, now.roomID));
    m_agents.setRows(rowsOf(directory.agents, true, now.roomID));
    // Only header values are compared; member changes are announced by the two models, which are
    // filled first so that listeners to `changed` find them current.
    if (now != m_shown) {
        m_shown = std::move(now);
        emit changed();
    }
    // Reads `m_shown` because `now` may have been moved from.
    follow(m_shown.roomID, synced);
}

void TeamPageViewModel::follow(const QString& room, bool synced) {
    // An unset key equals no id at all, so the first call after a reset passes.
    if (m_building || !m_store || m_loadKey == room)
        return;
    // The old load is stopped before its source is replaced, since its token is out of reach
    // afterwards; a stopped source cannot be reused.
    m_load.request_stop();
    m_load = std::stop_source();
    m_loadKey = room;
    if (synced)
        m_running.start(loadTeamRoom(m_store, room, m_load.get_token()));
}
