/*
 * Builds and tears down the store and holds the setters through which its fields change and are
 * announced. Most setters go through `assign`, which is silent for an equal value, `announce`,
 * which signals every write, or `change`, which edits in place and signals once. A few do more:
 * they collect known assistant rooms, keep the derived `reconnecting` in step, or save the
 * histories of rooms that left the path.
 */
#include "Store/AppStore.h"

#include "Conversation/Execution.h"
#include "Errors/Attempt.h"
#include "Network/FileDownload.h"

namespace {

// `QCache` compares its limit with the sum of the costs given at insertion, where the default is
// 1, so these act as byte limits only if inserts pass byte sizes.
constexpr qsizetype kThumbnailCost = 12 * 1024 * 1024;
constexpr qsizetype kAvatarCost = 8 * 1024 * 1024;

} // namespace

AppStore::AppStore(QObject* parent)
    : AppStore(std::nullopt, std::make_unique<APIClient>(nullptr, &LocalServerTrust::handle),
               std::make_unique<SessionVault>(),
               std::make_unique<MessageCache>(MessageCache::defaultDirectory()),
               std::make_shared<SystemClock>(), parent) {
    FileDownload::removeStaleCopies();
    // Set before the load starts, since a load that finished at once would otherwise have its
    // final false overwritten. No signal is needed: nobody can be connected yet.
    m_loadingSession = true;
    // The store is a parameter, not a capture, because captures would die with this closure while
    // the coroutine is still suspended. The cast holds because this constructor made the vault
    // itself; the other one accepts any `SessionStorage`.
    auto load = [](AppStore* store) -> QCoro::Task<> {
        co_await store->loadSavedSession(static_cast<const SessionVault&>(*store->m_vault));
    };
    m_running.start(load(this));
}

AppStore::AppStore(std::optional<AccountSession> session, std::unique_ptr<APIClient> api,
                   std::unique_ptr<SessionStorage> vault,
                   std::unique_ptr<MessageCache> messageCache, std::shared_ptr<Clock> clock,
                   QObject* parent)
    : QObject(parent), m_session(std::move(session)), m_api(std::move(api)),
      m_vault(std::move(vault)), m_messageCache(std::move(messageCache)),
      m_pendingHistory([this](const QString& room) { writeHistory(room); }),
      m_clock(std::move(clock)) {
    m_thumbnails.setMaxCost(kThumbnailCost);
    m_avatarImages.setMaxCost(kAvatarCost);
    watchLoopKeys();
    watchAssistantRoomSources();
}

AppStore::~AppStore() {
    // Everything that could still call back into the store is told to stop while its members
    // exist; the history writes hold a plain `this`.
    m_lifetime.request_stop();
    stopLoops();
    m_pendingHistory.cancelAll();
}

QCoro::Task<> AppStore::loadSavedSession(const SessionVault& vault) {
    // The outer optional is filled only by a successful read; the inner one is empty when no
    // session was saved. A failure therefore leaves the session untouched.
    std::optional<std::optional<AccountSession>> saved;
    if (const Failure failure = co_await attempt(vault.load(), saved))
        setError(failure.description());
    else
        setSession(std::move(*saved));
    // Dropped last, so whoever reacts to this signal already finds the session or the error in
    // place.
    assign(m_loadingSession, false, &AppStore::loadingSessionChanged);
}

void AppStore::setSession(std::optional<AccountSession> session) {
    announce(m_session, std::move(session), &AppStore::sessionChanged);
}
void AppStore::setProfile(std::optional<Profile> profile) {
    announce(m_profile, std::move(profile), &AppStore::profileChanged);
}
void AppStore::setMatrix(MatrixState matrix) {
    announce(m_matrix, std::move(matrix), &AppStore::matrixChanged);
}
void AppStore::changeMatrix(const std::function<void(MatrixState&)>& change) {
    // `this->` is required because the parameter hides the member template of the same name.
    this->change(m_matrix, change, &AppStore::matrixChanged);
}
void AppStore::setInviteErrors(QMap<QString, QString> errors) {
    assign(m_inviteErrors, std::move(errors), &AppStore::inviteErrorsChanged);
}
void AppStore::setManagers(QList<Assistant> managers) {
    announce(m_managers, std::move(managers), &AppStore::managersChanged);
    // Rooms are only added here: one stays known after its manager leaves the list.
    // `std::as_const` keeps the loop from detaching a shared list.
    for (const Assistant& manager : std::as_const(m_managers))
        if (manager.roomID)
            m_knownAssistantRooms.insert(*manager.roomID);
    for (const Assistant& manager : std::as_const(m_managers))
        if (manager.leaderDMRoomID)
            m_knownAssistantRooms.insert(*manager.leaderDMRoomID);
}
void AppStore::setWorkers(QList<Assistant> workers) {
    announce(m_workers, std::move(workers), &AppStore::workersChanged);
}
void AppStore::setArchived(QList<ArchivedRoomList::Room> rooms) {
    announce(m_archived, std::move(rooms), &AppStore::archivedChanged);
}
void AppStore::setDeletedRoom(std::optional<QString> name) {
    assign(m_deletedRoom, std::move(name), &AppStore::deletedRoomChanged);
}
// The text form has no null, so an empty text clears the field, matching the getter that returns
// an empty text for none.
void AppStore::setDeletedRoomText(const QString& name) {
    setDeletedRoom(name.isEmpty() ? std::nullopt : std::optional(name));
}
void AppStore::setReadOnly(QSet<QString> rooms) {
    assign(m_readOnly, std::move(rooms), &AppStore::readOnlyChanged);
}
void AppStore::setTasks(QList<BoardTask> tasks) {
    announce(m_tasks, std::move(tasks), &AppStore::tasksChanged);
}
void AppStore::setTaskIndex(QList<TaskRecord> index) {
    announce(m_taskIndex, std::move(index), &AppStore::taskIndexChanged);
}
void AppStore::setError(std::optional<QString> error) {
    assign(m_error, std::move(error), &AppStore::errorChanged);
}
void AppStore::setErrorText(const QString& error) {
    setError(error.isEmpty() ? std::nullopt : std::optional(error));
}
void AppStore::setLoginIssue(std::optional<LoginIssue> issue) {
    announce(m_loginIssue, std::move(issue), &AppStore::loginIssueChanged);
}
void AppStore::setTeams(QList<Team> teams) {
    announce(m_teams, std::move(teams), &AppStore::teamsChanged);
    for (const Team& team : std::as_const(m_teams))
        if (team.leaderDMRoomID)
            m_knownAssistantRooms.insert(*team.leaderDMRoomID);
}
void AppStore::setPath(QList<Route> path) {
    // The previous path is kept for two uses: to announce only a real change, and to find the
    // screens that were left.
    const QList<Route> old = std::exchange(m_path, std::move(path));
    if (old != m_path)
        emit pathChanged();
    afterPathChange(old);
}
void AppStore::push(Route route) {
    // Works on a copy so that `setPath` can still compare the old path with the new one.
    QList<Route> path = m_path;
    path.append(std::move(route));
    setPath(std::move(path));
}
void AppStore::setWorkspace(int page) {
    assign(m_workspace, page, &AppStore::workspaceChanged);
}
void AppStore::setFileFolders(QMap<QString, QStringList> folders) {
    assign(m_fileFolders, std::move(folders), &AppStore::fileFoldersChanged);
}
void AppStore::setFileTeam(QString team) {
    assign(m_fileTeam, std::move(team), &AppStore::fileTeamChanged);
}
void AppStore::setReversed(bool reversed) {
    assign(m_reversed, reversed, &AppStore::reversedChanged);
}
void AppStore::setDrafts(QMap<QString, Draft> drafts) {
    announce(m_drafts, std::move(drafts), &AppStore::draftsChanged);
}
void AppStore::changeDrafts(const std::function<void(QMap<QString, Draft>&)>& change) {
    this->change(m_drafts, change, &AppStore::draftsChanged);
}
void AppStore::setSelectedTab(int tab) {
    assign(m_selectedTab, tab, &AppStore::selectedTabChanged);
}
void AppStore::setQueues(QMap<QString, QList<QueuedMessage>> queues) {
    announce(m_queues, std::move(queues), &AppStore::queuesChanged);
}
void AppStore::changeQueues(
    const std::function<void(QMap<QString, QList<QueuedMessage>>&)>& change) {
    this->change(m_queues, change, &AppStore::queuesChanged);
}
void AppStore::setSyncError(std::optional<QString> error) {
    // `reconnecting` is derived from two fields, so it is compared around the write. With a
    // rate-limit wait already set, a new error emits `syncErrorChanged` but not
    // `reconnectingChanged`.
    const bool before = reconnecting();
    assign(m_syncError, std::move(error), &AppStore::syncErrorChanged);
    if (before != reconnecting())
        emit reconnectingChanged();
}
void AppStore::setSyncLimitedUntil(std::optional<qint64> until) {
    // The same comparison for the other field: clearing the wait while a sync error remains leaves
    // `reconnecting` true and unannounced.
    const bool before = reconnecting();
    assign(m_syncLimitedUntil, until, &AppStore::syncLimitedUntilChanged);
    if (before != reconnecting())
        emit reconnectingChanged();
}
void AppStore::setLoading(bool loading) {
    assign(m_loading, loading, &AppStore::loadingChanged);
}
void AppStore::setAuthenticating(bool authenticating) {
    assign(m_authenticating, authenticating, &AppStore::authenticatingChanged);
}
void AppStore::setResourceErrors(QStringList errors) {
    assign(m_resourceErrors, std::move(errors), &AppStore::resourceErrorsChanged);
}
void AppStore::renewSyncRetry() {
    // A fresh UUID differs from the held one, so `assign` does announce it.
    assign(m_syncRetry, QUuid::createUuid(), &AppStore::syncRetryChanged);
}
void AppStore::setPendingStops(QMap<QString, QMap<QString, QString>> stops) {
    assign(m_pendingStops, std::move(stops), &AppStore::pendingStopsChanged);
}
void AppStore::setReleases(QMap<QString, QueueRelease> releases) {
    announce(m_releases, std::move(releases), &AppStore::releasesChanged);
}

void AppStore::afterPathChange(const QList<Route>& old) {
    for (const Route& route : old) {
        const RoomDestination* destination = route.destination();
        // Going from [A, B] to [A] saves B's history if B is a room; routes without a destination
        // are passed over, and a route still elsewhere in the path is not saved.
        if (destination && !m_path.contains(route))
            saveHistory(destination->id);
    }
}

QCoro::Task<> AppStore::refreshProfileAvatar(AccountSession session, std::stop_token stop) {
    // As in `loadSavedSession`, the outer optional means answered; an empty inner one is a valid
    // answer that clears the avatar.
    std::optional<std::optional<QString>> avatar;
    const Failure failure = co_await attempt(m_api->profileAvatar(session, stop), avatar);
    // The order matters: the failure and the stop token belong to this coroutine, while
    // `isCurrent` reads the store, which may be gone once a stop was requested. A failed or
    // outdated answer keeps the previous avatar.
    if (failure || stop.stop_requested() || !isCurrent(session.id()))
        co_return;
    assign(m_profileAvatar, std::move(*avatar), &AppStore::profileAvatarChanged);
}
