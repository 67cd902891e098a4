/*
 * Starts and ends an account's session, and carries over what an expired one left. login() runs
 * signIn(), saves the session in the vault and only then publishes it through setSession().
 * logout() and expire() both go through reset(), which leaves drafts and the saved path alone:
 * logout() then drops them with dropLeftovers(), while expire() keeps them for restore(), which
 * applies them after the same account signs in again. The rest closes rooms that can no longer be
 * opened and manages their cached history and send queues.
 */
#include "Store/AppStore.h"

#include "Errors/Attempt.h"
#include "Store/CachedHistory.h"

namespace {

//! The task of a sign-in was cancelled: raised as the transport's cancellation.
void throwIfCancelled(const std::stop_token& stop) {
    if (stop.stop_requested())
        throw TransportError::cancelled();
}

//! The room part of a draft key: the text before the first "|", empty pieces ignored.
QString draftRoom(const QString& key) {
    const QStringList pieces = key.split(u'|', Qt::SkipEmptyParts);
    // An empty key or one like "||" has no pieces, and first() must not be called on an empty
    // list. restore() drops a draft whose room comes out empty.
    return pieces.isEmpty() ? QString() : pieces.first();
}

} // namespace

QCoro::Task<bool> AppStore::login(QString matrix, QString controller, QString username,
                                  QString password, std::optional<QString> expectedFingerprint,
                                  ConfirmTrust confirmTrust, std::stop_token stop) {
    if (m_session || m_authenticating)
        co_return false;
    // Set before the first co_await, so a second login() started while this one is suspended is
    // turned away by the test above.
    setAuthenticating(true);
    setError(std::nullopt);
    setLoginIssue(std::nullopt);
    // Two levels: the outer optional is filled once signIn() finishes without throwing, the inner
    // one is empty when the person declined a server or the sign-in was stopped at that prompt.
    // The latter ends without an issue or error being set.
    std::optional<std::optional<AccountSession>> signedIn;
    if (const Failure failure = co_await attempt(
            signIn(matrix, controller, username, password, expectedFingerprint, confirmTrust, stop),
            signedIn)) {
        setLoginIssue(LoginIssue(failure, matrix, controller));
        setAuthenticating(false);
        co_return false;
    }
    const std::optional<AccountSession> session = *signedIn;
    if (!session) {
        setAuthenticating(false);
        co_return false;
    }
    // Saved before it is published: if the vault fails, the server session just opened is logged
    // out again and the store stays signed out. A failure of that logout is ignored, as the save
    // failure is the one shown.
    if (const Failure saveFailure = co_await attempt(m_vault->save(*session))) {
        co_await attempt(m_api->logout(*session));
        setError(saveFailure.description());
        setAuthenticating(false);
        co_return false;
    }
    // The same user on the same two servers keeps drafts and path for restore(); a difference in
    // any of the three drops them before the new session is set.
    if (droppedLeftovers(*session))
        dropLeftovers();
    setSession(session);
    setAuthenticating(false);
    co_return true;
}

// The strings are taken by value because the coroutine's frame must own them across its
// suspensions. Returns no session when a trust prompt is declined, and throws when the transport
// or the login fails.
QCoro::Task<std::optional<AccountSession>> AppStore::signIn(QString matrix, QString controller,
                                                            QString username, QString password,
                                                            std::optional<QString> fingerprint,
                                                            ConfirmTrust confirmTrust,
                                                            std::stop_token stop) {
    const ServerAddress matrixAddress(matrix);
    const ServerAddress controllerAddress(controller);
    // Two addresses with the same base are checked once, so the person is not asked twice about
    // one server.
    QList<ServerAddress> checks{matrixAddress};
    if (controllerAddress.base() != matrixAddress.base())
        checks.append(controllerAddress);
    for (const ServerAddress& address : checks) {
        // The expected fingerprint belongs to the matrix address alone; a controller with another
        // base is checked without one.
        const bool isMatrix = address.base() == matrixAddress.base();
        const auto prompt = co_await LocalServerTrust::check(
            address.base(), isMatrix ? fingerprint : std::nullopt, stop);
        if (!prompt)
            continue;
        const bool trusted = co_await confirmTrust(*prompt);
        // A stop during the prompt counts as a refusal, so nothing is accepted after the person
        // has left the sign-in.
        if (!trusted || stop.stop_requested())
            co_return std::nullopt;
        LocalServerTrust::accept(*prompt);
    }
    // Covers a stop that came while no prompt was open; the credentials are not sent after it.
    throwIfCancelled(stop);
    // Blanks around the username are cut off, but the password goes out exactly as typed.
    co_return co_await m_api->loginHuman(matrixAddress, controllerAddress, username.trimmed(),
                                         password, stop);
}

bool AppStore::droppedLeftovers(const AccountSession& session) const {
    return m_expiredSession && (m_expiredSession->userID != session.userID() ||
                                !(m_expiredSession->matrix == session.matrix()) ||
                                !(m_expiredSession->controller == session.controller()));
}

void AppStore::dropLeftovers() {
    m_knownAssistantRooms.clear();
    setDrafts({});
    m_restorePath.clear();
    setSelectedTab(0);
    setWorkspace(0);
    m_expiredSession.reset();
}

QCoro::Task<> AppStore::connectDashboard(QString password, std::stop_token stop) {
    if (!m_session)
        throw APIError::invalidResponse();
    // A copy, since m_session may be replaced or cleared while the calls below are suspended.
    const AccountSession start = *m_session;
    AccountSession connected = co_await m_api->connectDashboard(start, password, stop);
    // The session may have ended, or its dashboard changed, during the request. The new dashboard
    // login then has no owner, so it is logged out before the cancellation is raised. isCurrent()
    // is tested before m_session is read.
    if (!isCurrent(start.id()) || m_session->dashboardID() != start.dashboardID() ||
        stop.stop_requested()) {
        co_await m_api->logoutDashboard(connected);
        throw TransportError::cancelled();
    }
    // The old dashboard login stays in use until the new one is saved. If saving fails, only the
    // new one is logged out and the caller gets the original exception.
    Failure saveFailure = co_await attempt(m_vault->save(connected));
    if (saveFailure) {
        co_await m_api->logoutDashboard(connected);
        std::rethrow_exception(saveFailure);
    }
    setSession(connected);
    m_avatarImages.clear();
    co_await m_api->logoutDashboard(start);
}

QCoro::Task<> AppStore::logout() {
    if (!m_session)
        co_return;
    const AccountSession kept = *m_session;
    // The vault goes first: if it can't be cleared, the person stays signed in and nothing else
    // changes. The server is told last, from the copy, because reset() has already emptied
    // m_session.
    if (const Failure failure = co_await attempt(m_vault->clear())) {
        setError(failure.description());
        co_return;
    }
    reset();
    dropLeftovers();
    if (const Failure failure = co_await attempt(m_api->logout(kept)))
        setError(QStringLiteral("本地登录已清除，服务器注销未完成：") + failure.description());
}

void AppStore::expire(const AccountSession& session) {
    // Several requests may report the same expiry; after the first one has reset the store, the
    // later ones stop here.
    if (!isCurrent(session.id()))
        return;
    // The session is a by-value parameter, so the coroutine's frame holds its own copy when
    // reset() clears m_session below.
    auto logoutDashboard = [](APIClient* api, AccountSession copy) -> QCoro::Task<> {
        co_await api->logoutDashboard(copy);
    };
    m_running.start(logoutDashboard(m_api.get(), *m_session));
    m_running.start(attempt(m_vault->clear()));
    // Both must be taken before reset(), which clears the session and the path. The message is set
    // after it, because reset() clears the error too.
    m_expiredSession = ExpiredSession{session.userID(), session.matrix(), session.controller()};
    m_restorePath = m_path;
    reset();
    setError(QStringLiteral("登录已过期，请重新登录。"));
}

void AppStore::reset() {
    // Pending writes are cancelled before the account's cache is removed, so that none can bring a
    // file back. The removal needs the account's id and so must come before
    // setSession(std::nullopt).
    cancelHistoryWrites();
    if (m_session && m_messageCache)
        m_messageCache->removeAccount(m_session->id());
    m_refreshing.reset();
    m_refreshed = false;
    assign(m_directoryLoaded, false, &AppStore::directoryLoadedChanged);
    setLoading(false);
    setFileFolders({});
    setFileTeam({});
    setArtifacts({});
    setBoard({});
    announce(m_projects, {}, &AppStore::projectsChanged);
    assign(m_boardError, std::optional<QString>(), &AppStore::boardErrorChanged);
    setReversed(false);
    m_avatarImages.clear();
    m_thumbnails.clear();
    setSession(std::nullopt);
    setProfile(std::nullopt);
    assign(m_profileAvatar, std::optional<QString>(), &AppStore::profileAvatarChanged);
    setMatrix(MatrixState());
    assign(m_respondingToInvites, QSet<QString>(), &AppStore::respondingToInvitesChanged);
    setInviteErrors({});
    setTeams({});
    setManagers({});
    setWorkers({});
    setReadOnly({});
    setArchived({});
    assign(m_archiveError, std::optional<QString>(), &AppStore::archiveErrorChanged);
    setDeletedRoom(std::nullopt);
    announce(m_taskIndex, {}, &AppStore::taskIndexChanged);
    assign(m_taskIndexComplete, false, &AppStore::taskIndexCompleteChanged);
    announce(m_taskProgress, {}, &AppStore::taskProgressChanged);
    announce(m_conversationTasks, {}, &AppStore::conversationTasksChanged);
    setTasks({});
    announce(m_attention, {}, &AppStore::attentionChanged);
    // Each send still under way is asked to stop while its request is reachable; the list is
    // emptied a few lines below.
    for (const PendingSend& pending : std::as_const(m_sendingRooms))
        pending.request->request_stop();
    setQueues({});
    setPendingStops({});
    setReleases({});
    announce(m_sendingRooms, {}, &AppStore::sendingRoomsChanged);
    m_executionSnapshot.reset();
    assign(m_submittedApprovals, QSet<QString>(), &AppStore::submittedApprovalsChanged);
    assign(m_sendingDecisions, QSet<QString>(), &AppStore::sendingDecisionsChanged);
    setPath({});
    setResourceErrors({});
    setSyncError(std::nullopt);
    setSyncLimitedUntil(std::nullopt);
    setError(std::nullopt);
}

void AppStore::revokeRoomAccess(const QString& room) {
    discardHistory(room);
    clearQueue(room);
    changeDrafts([&](QMap<QString, Draft>& drafts) {
        drafts.removeIf([&](const auto& entry) { return isDraftOf(entry.key(), room); });
    });
    // Cuts the path at the first route into this room, as the later ones were opened on top of it.
    // With routes A, B, C and B revoked, the index is 1 and only A stays.
    const auto first = std::find_if(m_path.begin(), m_path.end(), [&](const Route& route) {
        return route.destination() && route.destination()->id == room;
    });
    if (first == m_path.end())
        return;
    setPath(QList<Route>(m_path.cbegin(), m_path.cbegin() + (first - m_path.begin())));
    setError(QStringLiteral("此会话已不可访问。"));
}

bool AppStore::restorable(const Route& route) const {
    if (const RoomDestination* destination = route.destination()) {
        if (!m_matrix.rooms.contains(destination->id) || !allowsRoom(destination->id))
            return false;
        // A plain room needs no more than access. One with a target or team must also still be
        // among the assistant rooms with the same values.
        if (!destination->target && !destination->team)
            return true;
        const QList<RoomDestination> assistants = assistantRooms();
        return std::any_of(assistants.begin(), assistants.end(), [&](const RoomDestination& a) {
            return a.id == destination->id && a.target == destination->target &&
                   a.team == destination->team;
        });
    }
    if (const auto* task = std::get_if<Route::Task>(&route.value))
        return std::any_of(m_tasks.begin(), m_tasks.end(),
                           [&](const BoardTask& t) { return t.id == task->id; });
    // std::get throws for any other alternative, so a new kind of route needs its own branch above
    // this line.
    const auto& team = std::get<Route::Team>(route.value);
    return std::any_of(m_teams.begin(), m_teams.end(), [&](const Team& t) {
        return t.name == team.name && t.teamRoomID && m_matrix.rooms.contains(*t.teamRoomID);
    });
}

void AppStore::restore() {
    // Rooms, tasks and teams must have been loaded first, or valid routes and drafts would be
    // judged missing and dropped. Until then the call does nothing and can be repeated.
    if (!m_matrix.nextBatch || !m_refreshed || !m_profile || !m_expiredSession)
        return;
    // Taken out at once, so one expiry is restored at most once.
    const ExpiredSession expired = *std::exchange(m_expiredSession, std::nullopt);
    changeDrafts([&](QMap<QString, Draft>& drafts) {
        drafts.removeIf([&](const auto& entry) {
            const QString room = draftRoom(entry.key());
            return room.isEmpty() || !m_matrix.rooms.contains(room) || !allowsRoom(room);
        });
    });
    // If the person has already opened something, the old path is not laid over it.
    if (m_session && m_session->userID() == expired.userID && m_path.isEmpty()) {
        for (const Route& route : std::as_const(m_restorePath)) {
            // Stops at the first route that fails instead of skipping it: for A, B, C with B gone,
            // only A is pushed.
            if (!restorable(route))
                break;
            push(route);
        }
    }
    m_restorePath.clear();
}

std::optional<QString> AppStore::initialConnectionError() const {
    if (m_profile && m_matrix.nextBatch)
        return std::nullopt;
    // While a rate limit runs, syncPass() has also set a sync error; returning here keeps that
    // wait from being reported as a failed connection.
    if (m_syncLimitedUntil)
        return std::nullopt;
    if (m_syncError)
        return m_syncError;
    if (!m_profile && !m_resourceErrors.isEmpty())
        return m_resourceErrors.first();
    return std::nullopt;
}

QCoro::Task<> AppStore::retryConnection() {
    // The sync loop is already waiting for the limit to end, so a retry does nothing.
    if (m_syncLimitedUntil)
        co_return;
    if (m_syncError)
        renewSyncRetry();
    if (!m_profile || !m_resourceErrors.isEmpty())
        co_await refresh();
}

void AppStore::scheduleHistory(const QString& room) {
    if (m_messageCache)
        m_pendingHistory.schedule(room);
}

void AppStore::writeHistory(const QString& room) {
    // Repeats the checks of saveHistory(), so a direct call can't write a room that is read-only
    // or not allowed.
    if (!m_session || !m_messageCache || !allowsRoom(room) || m_readOnly.contains(room))
        return;
    const auto found = m_matrix.rooms.constFind(room);
    if (found != m_matrix.rooms.constEnd())
        m_messageCache->save(*found, m_session->id(), false);
}

void AppStore::saveHistory(const QString& room) {
    // This call writes now, so the scheduled write is no longer needed.
    m_pendingHistory.cancel(room);
    if (!m_session || !m_messageCache || !allowsRoom(room) || m_readOnly.contains(room) ||
        !m_matrix.rooms.contains(room))
        return;
    const bool onPath = std::any_of(m_path.begin(), m_path.end(), [&](const Route& route) {
        return route.destination() && route.destination()->id == room;
    });
    // Only a room outside the open path is shortened, so an open conversation keeps its messages.
    // writeHistory() looks the room up afresh and therefore saves the shortened list.
    if (!onPath && m_matrix.rooms.find(room)->messages().size() > CachedHistory::kMessageLimit)
        changeMatrix([&](MatrixState& matrix) { trimHistory(*matrix.rooms.find(room)); });
    writeHistory(room);
}

void AppStore::discardHistory(const QString& room) {
    // Cancelled first, or a write still scheduled could create the file again after its removal.
    m_pendingHistory.cancel(room);
    forgetHistoryFile(room);
}

void AppStore::forgetHistoryFile(const QString& room) {
    if (m_session && m_messageCache)
        m_messageCache->remove(room, m_session->id());
}

void AppStore::cancelHistoryWrites() {
    m_pendingHistory.cancelAll();
}

// Each of the three signals its change only if the room had an entry, so calling this for a room
// without any is silent.
void AppStore::clearQueue(const QString& room) {
    if (m_queues.contains(room))
        changeQueues([&](auto& queues) { queues.remove(room); });
    if (m_releases.contains(room)) {
        m_releases.remove(room);
        emit releasesChanged();
    }
    if (m_pendingStops.contains(room)) {
        m_pendingStops.remove(room);
        emit pendingStopsChanged();
    }
}
