#pragma once

#include "Conversation/Approval.h"
#include "Conversation/Execution.h"
#include "Conversation/InboxItem.h"
#include "Conversation/QuestionRequest.h"
#include "Network/APIClient.h"
#include "Network/AccountSession.h"
#include "Network/LocalServerTrust.h"
#include "Room/MatrixState.h"
#include "Store/ArtifactSelection.h"
#include "Store/Clock.h"
#include "Store/ConversationTasks.h"
#include "Store/Draft.h"
#include "Store/HistoryWrites.h"
#include "Store/LoginIssue.h"
#include "Store/MessageCache.h"
#include "Store/ReadPosition.h"
#include "Store/Route.h"
#include "Store/RunningTasks.h"
#include "Store/SessionVault.h"
#include "Store/TaskBoardFilter.h"
#include "Store/TaskProgress.h"
#include "Tasks/Lifecycle.h"
#include "Tasks/Models.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/Team.h"

#include <QCache>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

//! The one application store: the signed-in session, the synced Matrix state, the controller
//! resources, the send bookkeeping of every room and the navigation path. Every screen reads it;
//! all of it lives on the main thread. Operations that wait compare the session id afterwards
//! and drop a stale result.
class AppStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY sessionChanged)
    Q_PROPERTY(bool loadingSession READ loadingSession NOTIFY loadingSessionChanged)
    Q_PROPERTY(QString profileAvatar READ profileAvatarText NOTIFY profileAvatarChanged)
    Q_PROPERTY(QUuid avatarRevision READ avatarRevision NOTIFY avatarRevisionChanged)
    Q_PROPERTY(QString archiveError READ archiveErrorText NOTIFY archiveErrorChanged)
    Q_PROPERTY(
        QString deletedRoom READ deletedRoomText WRITE setDeletedRoomText NOTIFY deletedRoomChanged)
    Q_PROPERTY(bool taskIndexComplete READ taskIndexComplete NOTIFY taskIndexCompleteChanged)
    Q_PROPERTY(QStringList resourceErrors READ resourceErrors NOTIFY resourceErrorsChanged)
    Q_PROPERTY(QString syncError READ syncErrorText NOTIFY syncErrorChanged)
    Q_PROPERTY(QUuid syncRetry READ syncRetry NOTIFY syncRetryChanged)
    Q_PROPERTY(QString error READ errorText WRITE setErrorText NOTIFY errorChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool authenticating READ authenticating NOTIFY authenticatingChanged)
    Q_PROPERTY(int workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(QString fileTeam READ fileTeam WRITE setFileTeam NOTIFY fileTeamChanged)
    Q_PROPERTY(QString boardError READ boardErrorText NOTIFY boardErrorChanged)
    Q_PROPERTY(bool reversed READ reversed WRITE setReversed NOTIFY reversedChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
    Q_PROPERTY(bool sceneActive READ sceneActive WRITE setSceneActive NOTIFY sceneActiveChanged)

public:
    //! Who was signed in when the session last expired.
    struct ExpiredSession {
        QString userID;
        ServerAddress matrix;
        ServerAddress controller;
    };
    //! The one send in flight of a room.
    struct PendingSend {
        QString transaction;
        bool group = false;
        //! Requesting a stop ends the request at its next suspension.
        std::shared_ptr<std::stop_source> request;
        bool confirmed = false;
        bool recheckQueue = false;
    };
    //! The latest executions computed for one room, with what they were computed from.
    struct ExecutionSnapshot {
        QString room;
        QUuid revision;
        QString user;
        QSet<QString> members;
        QSet<QString> agents;
        QList<Execution> runs;
    };
    //! A room whose access changed while an operation waited.
    struct RoomAccessChanged : ReadableError {
        RoomAccessChanged() : ReadableError(QStringLiteral("房间权限已变化，请重试。")) {}
    };
    //! Asked before a local-network server's own root certificate is trusted.
    using ConfirmTrust = std::function<QCoro::Task<bool>(LocalTrustPrompt)>;

    //! The application's store: caches folder, keychain vault, own HTTP client, system clock.
    //! The saved session arrives through `loadSavedSession`, which this starts.
    explicit AppStore(QObject* parent = nullptr);
    //! A store around given parts; without a message cache no history is kept on the device.
    AppStore(std::optional<AccountSession> session, std::unique_ptr<APIClient> api,
             std::unique_ptr<SessionStorage> vault, std::unique_ptr<MessageCache> messageCache,
             std::shared_ptr<Clock> clock = std::make_shared<SystemClock>(),
             QObject* parent = nullptr);
    ~AppStore() override;

    //! Start-up's keychain read: the saved session, or signed out with the failure in `error`.
    QCoro::Task<> loadSavedSession(const SessionVault& vault);

    // ---- Observed fields ----
    const std::optional<AccountSession>& session() const { return m_session; }
    bool signedIn() const { return m_session.has_value(); }
    //! Start-up's keychain read has not answered yet: neither signed in nor signed out is known.
    bool loadingSession() const { return m_loadingSession; }
    const std::optional<Profile>& profile() const { return m_profile; }
    void setProfile(std::optional<Profile> profile);
    const MatrixState& matrix() const { return m_matrix; }
    void setMatrix(MatrixState matrix);
    //! One in-place change of the Matrix state, announced once.
    void changeMatrix(const std::function<void(MatrixState&)>& change);
    const std::optional<QString>& profileAvatar() const { return m_profileAvatar; }
    QString profileAvatarText() const { return m_profileAvatar.value_or(QString()); }
    QUuid avatarRevision() const { return m_avatarRevision; }
    const QSet<QString>& respondingToInvites() const { return m_respondingToInvites; }
    const QMap<QString, QString>& inviteErrors() const { return m_inviteErrors; }
    void setInviteErrors(QMap<QString, QString> errors);
    const QSet<QString>& knownAssistantRooms() const { return m_knownAssistantRooms; }
    const QList<Assistant>& managers() const { return m_managers; }
    void setManagers(QList<Assistant> managers);
    const QList<Assistant>& workers() const { return m_workers; }
    void setWorkers(QList<Assistant> workers);
    const QList<ArchivedRoomList::Room>& archived() const { return m_archived; }
    void setArchived(QList<ArchivedRoomList::Room> rooms);
    const std::optional<QString>& archiveError() const { return m_archiveError; }
    QString archiveErrorText() const { return m_archiveError.value_or(QString()); }
    const std::optional<QString>& deletedRoom() const { return m_deletedRoom; }
    QString deletedRoomText() const { return m_deletedRoom.value_or(QString()); }
    void setDeletedRoom(std::optional<QString> name);
    void setDeletedRoomText(const QString& name);
    const QSet<QString>& readOnly() const { return m_readOnly; }
    void setReadOnly(QSet<QString> rooms);
    const QList<TaskRecord>& taskIndex() const { return m_taskIndex; }
    void setTaskIndex(QList<TaskRecord> index);
    bool taskIndexComplete() const { return m_taskIndexComplete; }
    const QList<BoardTask>& tasks() const { return m_tasks; }
    void setTasks(QList<BoardTask> tasks);
    const QList<WorkItem>& attention() const { return m_attention; }
    const QStringList& resourceErrors() const { return m_resourceErrors; }
    const std::optional<QString>& syncError() const { return m_syncError; }
    QString syncErrorText() const { return m_syncError.value_or(QString()); }
    //! Milliseconds since the epoch.
    const std::optional<qint64>& syncLimitedUntil() const { return m_syncLimitedUntil; }
    QUuid syncRetry() const { return m_syncRetry; }
    const std::optional<QString>& error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    void setError(std::optional<QString> error);
    void setErrorText(const QString& error);
    bool loading() const { return m_loading; }
    bool authenticating() const { return m_authenticating; }
    const std::optional<LoginIssue>& loginIssue() const { return m_loginIssue; }
    void setLoginIssue(std::optional<LoginIssue> issue);
    const QHash<QString, PendingSend>& sendingRooms() const { return m_sendingRooms; }
    const QList<Team>& teams() const { return m_teams; }
    void setTeams(QList<Team> teams);
    const QList<Route>& path() const { return m_path; }
    void setPath(QList<Route> path);
    //! Opens a screen on top of the current path.
    void push(Route route);
    int workspace() const { return m_workspace; }
    void setWorkspace(int page);
    const QMap<QString, QStringList>& fileFolders() const { return m_fileFolders; }
    void setFileFolders(QMap<QString, QStringList> folders);
    const QString& fileTeam() const { return m_fileTeam; }
    void setFileTeam(QString team);
    const QList<Project>& projects() const { return m_projects; }
    const std::optional<QString>& boardError() const { return m_boardError; }
    QString boardErrorText() const { return m_boardError.value_or(QString()); }
    bool reversed() const { return m_reversed; }
    void setReversed(bool reversed);
    const QMap<QString, Draft>& drafts() const { return m_drafts; }
    void setDrafts(QMap<QString, Draft> drafts);
    //! One in-place change of the drafts, announced once.
    void changeDrafts(const std::function<void(QMap<QString, Draft>&)>& change);
    const std::optional<ExpiredSession>& expiredSession() const { return m_expiredSession; }
    const QList<Route>& restorePath() const { return m_restorePath; }
    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    const QMap<QString, QList<QueuedMessage>>& queues() const { return m_queues; }
    void setQueues(QMap<QString, QList<QueuedMessage>> queues);
    void changeQueues(const std::function<void(QMap<QString, QList<QueuedMessage>>&)>& change);
    const QMap<QString, QMap<QString, QString>>& pendingStops() const { return m_pendingStops; }
    const QMap<QString, QueueRelease>& releases() const { return m_releases; }
    const QSet<QString>& submittedApprovals() const { return m_submittedApprovals; }
    const QSet<QString>& sendingDecisions() const { return m_sendingDecisions; }
    QCache<QString, QByteArray>& thumbnails() { return m_thumbnails; }
    QCache<QString, QByteArray>& avatarImages() { return m_avatarImages; }
    APIClient& api() const { return *m_api; }
    MessageCache* messageCache() const { return m_messageCache.get(); }
    bool refreshed() const { return m_refreshed; }
    //! The profile, teams and agents have been answered since the session began; the rest of its
    //! first refresh may still be running.
    bool directoryLoaded() const { return m_directoryLoaded; }
    bool isHistoryPending(const QString& room) const { return m_pendingHistory.isPending(room); }
    Clock& clock() const { return *m_clock; }

    //! A sync error is shown or a rate-limit wait is set (even a past one).
    bool reconnecting() const { return m_syncError || m_syncLimitedUntil; }
    QCoro::Task<> refreshProfileAvatar(AccountSession session, std::stop_token stop = {});

    // ---- Room access and request queries ----
    bool allowsRoom(const QString& room) const;
    bool isAdmin(const Team& team) const;
    //! The usable joined rooms, latest activity first.
    QList<ChatRoom> rooms() const;
    QString memberRole(const QString& user, const QString& room) const;
    //! Derived once per change of the session, profile, Matrix state, agents or teams: every
    //! avatar and row of the home lists reads it.
    const QList<RoomDestination>& assistantRooms() const;
    bool canPost(const QString& room, const QString& event) const;
    bool canAnswer(const QuestionRequest& request) const;
    DecisionStatus status(const QuestionRequest& request) const;
    DecisionStatus status(const Approval& approval) const;
    QList<QuestionRequest> questions() const;
    QList<Approval> approvals() const;
    //! The Matrix ids of the Managers and workers: only their messages carry requests.
    QSet<QString> agentIDs() const;
    //! Appends the room's route when it is synced and allowed; `error` otherwise.
    void openRoom(const QString& room, const std::optional<QString>& name = {},
                  const std::optional<QString>& event = {}, bool mention = false);

    // ---- Inbox (AppStoreInbox.cpp) ----
    //! What waits for the person: the decisions, then each usable room's reminders and mentions,
    //! then the attention work items of those rooms; empty when signed out. Computed on every
    //! read from `session`, `profile`, `matrix`, `managers`, `workers`, `teams`, `readOnly`,
    //! `submittedApprovals` and `attention`: a reader watches those signals.
    QList<InboxItem> inboxItems() const;
    //! The rooms of a team: the rooms of its board tasks, its team room and, for the person who
    //! administers it, the leader's private room.
    QSet<QString> teamRoomIDs(const Team& team) const;
    // ---- End of inbox ----

    // ---- Session ----
    //! Never throws: a failure lands in `loginIssue` (a keychain failure in `error`).
    QCoro::Task<bool> login(QString matrix, QString controller, QString username, QString password,
                            std::optional<QString> expectedFingerprint, ConfirmTrust confirmTrust,
                            std::stop_token stop = {});
    //! Throws to the calling screen.
    QCoro::Task<> connectDashboard(QString password, std::stop_token stop = {});
    QCoro::Task<> logout();
    //! Keeps a task nobody awaits, one that outlives whoever started it, until it finishes.
    void keepRunning(QCoro::Task<> task) { m_running.start(std::move(task)); }
    //! Ends a session a server answered with 401; a stale session is ignored.
    void expire(const AccountSession& session);
    void reset();
    void revokeRoomAccess(const QString& room);
    //! Reopens the path saved at the last expiry once the first sync and refresh are in.
    void restore();
    std::optional<QString> initialConnectionError() const;
    QCoro::Task<> retryConnection();

    // ---- Loops ----
    //! The Matrix long poll for `session`, until cancelled, the session or retry token changes
    //! or the session expires.
    QCoro::Task<> syncContinuously(AccountSession session, std::stop_token stop);
    //! One refresh of every controller resource; returns at once while another one runs.
    QCoro::Task<> refresh(std::stop_token stop = {});
    QCoro::Task<> refreshContinuously(AccountSession session, std::stop_token stop);
    //! The window's scene phase. While it is active and a session exists, the avatar load, the
    //! refresh loop and the sync loop run, each restarted when its key (session id; with the
    //! avatar revision or the retry token) changes and cancelled when the scene goes inactive.
    void setSceneActive(bool active);
    bool sceneActive() const { return m_sceneActive; }
    //! Expires once the store and every loop it started are gone. A loop stopped by the store's
    //! end still finishes its last wait afterwards, touching nothing of the store.
    std::weak_ptr<const void> loopsRunning() const { return m_loopsRunning; }

    // ---- Histories ----
    void scheduleHistory(const QString& room);
    void saveHistory(const QString& room);
    void discardHistory(const QString& room);
    void cancelHistoryWrites();
    void clearQueue(const QString& room);
    //! Empties the synced state and the cache folder and restarts the sync from scratch; the
    //! sign-in stays. Throws the file system's error when the folder cannot be deleted, with the
    //! state in memory already emptied.
    QCoro::Task<> clearMessageCache();
    //! A new retry token: the sync loop restarts at once instead of after its back-off.
    void renewSyncRetry();

    // ---- Sending ----
    SendRoute sendRoute(const Draft& draft, const QString& room,
                        const std::optional<Execution>& selected) const;
    QList<Execution> stoppableTargets(const Draft& draft, const QString& room) const;
    //! True when delivered (or its echo proved delivery) while the session stayed.
    QCoro::Task<bool> send(QString room, QString text, std::optional<QString> target,
                           QString transactionID, JSONObject extra);
    QCoro::Task<bool> control(Execution first, QString room, bool stop, QString text,
                              QString transaction, JSONObject extra, QList<Execution> others);
    bool sending(const QString& room) const { return m_sendingRooms.contains(room); }
    bool sending(const QueuedMessage& message, const QString& room) const;
    void reconcileDeliveries(const QString& room, const QList<MatrixEvent>& events);
    bool canQueue(const Execution& execution, const QString& room) const;
    void checkQueue(const QString& room);
    QCoro::Task<> sendQueued(QueuedMessage message, QString room, bool automatic);
    void removeQueued(const QueuedMessage& message, const QString& room);
    QList<Execution> latest(const QString& room) const;
    QList<Execution> active(const QString& room) const;
    StopRequest stopRequest(const Execution& execution, const QString& room) const;
    std::optional<JSONValue> readAudience(const ChatRoom& room, const JSONObject& content) const;
    QSet<QString> humanIDs() const;

signals:
    void sessionChanged();
    void loadingSessionChanged();
    void profileChanged();
    void matrixChanged();
    void profileAvatarChanged();
    void avatarRevisionChanged();
    void respondingToInvitesChanged();
    void inviteErrorsChanged();
    void managersChanged();
    void workersChanged();
    void archivedChanged();
    void archiveErrorChanged();
    void deletedRoomChanged();
    void readOnlyChanged();
    void taskIndexChanged();
    void taskIndexCompleteChanged();
    void tasksChanged();
    void attentionChanged();
    void resourceErrorsChanged();
    void syncErrorChanged();
    void syncLimitedUntilChanged();
    void syncRetryChanged();
    void errorChanged();
    void loadingChanged();
    void directoryLoadedChanged();
    void authenticatingChanged();
    void loginIssueChanged();
    void sendingRoomsChanged();
    void teamsChanged();
    void pathChanged();
    void workspaceChanged();
    void fileFoldersChanged();
    void fileTeamChanged();
    void projectsChanged();
    void boardErrorChanged();
    void reversedChanged();
    void draftsChanged();
    void selectedTabChanged();
    void queuesChanged();
    void pendingStopsChanged();
    void releasesChanged();
    void submittedApprovalsChanged();
    void sendingDecisionsChanged();
    void reconnectingChanged();
    void sceneActiveChanged();

public:
    // ---- Room operations ----
    using ReadPosition = ::ReadPosition;
    //! Found events and the token that continues the listing, none at its end.
    using SearchPage = APIClient::EventPage;
    //! What paging older history goes on under, tried on the room with the pages folded in.
    using HistoryCondition = std::function<bool(const ChatRoom&)>;
    //! True when delivered; the card reads `sendingDecisions` meanwhile.
    QCoro::Task<bool> answer(QuestionRequest request, QHash<QString, QSet<QString>> selected,
                             QHash<QString, QString> custom, QString transactionID);
    QCoro::Task<bool> answer(Approval approval, bool approve, QString transactionID);
    //! Pages older history in until the marker can be placed. Throws a cancellation error when
    //! the caller, the session or the room goes away.
    QCoro::Task<ReadPosition> readPosition(RoomDestination destination, std::stop_token stop = {});
    //! Where the room opens by what is loaded now, without paging: none while older history
    //! must decide it, or when the room is gone. `rows` are the room's conversation rows when
    //! the caller holds them.
    std::optional<ReadPosition> loadedReadPosition(const RoomDestination& destination,
                                                   const ReadPosition::Rows& rows = {}) const;
    //! Only the newest message can be marked; the room clears at once unless a newer one came.
    QCoro::Task<> markRead(QString room, QString event);
    //! Returns after the local changes and the refresh; a refused change leaves the store as is.
    QCoro::Task<> mutate(QString room, QString name, RoomAction action);
    //! Never throws: a failed history request lands in `error`.
    QCoro::Task<> openArchive(ArchivedRoomList::Room room);
    //! Never throws: a failure lands in `inviteErrors`, a 401 ends the session.
    QCoro::Task<> respondToInvite(QString room, bool accept);
    //! The room's full state; one access change while it loads is absorbed by a second request.
    QCoro::Task<> loadRoom(QString room, std::stop_token stop = {});
    //! The first versions of edited messages, all restored at once or none.
    QCoro::Task<> recoverEdits(QString room, std::stop_token stop = {});
    //! One page; with `until` pages up to that event; with `condition` pages while it holds (at
    //! most 8 pages). All pages are folded in at once at the end. Returns whether `until` (when
    //! given) is loaded afterwards: false once the history's start is reached without it.
    QCoro::Task<bool> olderMessages(QString room, std::optional<QString> until = {},
                                    HistoryCondition condition = {}, std::stop_token stop = {});
    //! Pages a task room back until its conversation shows more than agent runs.
    QCoro::Task<> loadTaskContext(QString room, std::stop_token stop = {});
    //! Pages back while `before` is still the first row (without it: while there is no row).
    QCoro::Task<> loadEarlierRows(QString room, std::optional<QString> before,
                                  std::optional<QString> thread, std::stop_token stop = {});
    //! `previous` followed by this page's hits and the first versions they edit.
    QCoro::Task<SearchPage> searchMessages(QString room, QString term, std::optional<QString> next,
                                           QList<MatrixEvent> previous, std::stop_token stop = {});
    QCoro::Task<SearchPage> searchSupplements(QString room, QString from,
                                              std::stop_token stop = {});

private:
    // ---- Room operations state ----
    //! The session a room may be searched with; "无法检索此会话。" (403) otherwise.
    AccountSession searchSession(const QString& room) const;
    //! Whether paging from `start` may go on (or fold in) for this session and room.
    bool pageable(const AccountSession& session, const QString& room, const QString& start) const;
    void foldHistory(const AccountSession& session, const QString& room, const QString& start,
                     const std::optional<QString>& end, const QList<MatrixEvent>& events);
    //! The events by id, one request at a time; refused, unknown and unreadable ones are left
    //! out. `proceed` runs before each request: false gives none.
    QCoro::Task<std::optional<QList<MatrixEvent>>> fetchOriginals(AccountSession session,
                                                                  QString room, QStringList ids,
                                                                  std::function<bool()> proceed,
                                                                  std::stop_token stop);
    void setSendingDecision(const QString& id, bool sending);
    void setResponding(const QString& room, bool responding);
    void forgetInvite(const QString& room);
    QCoro::Task<> accept(AccountSession session, QString room, QString name,
                         std::optional<QString> inviter);
    QCoro::Task<> reject(AccountSession session, QString room, std::optional<QString> inviter);
    void inviteFailure(const AccountSession& session, const QString& room,
                       const std::optional<QString>& inviter, const std::exception_ptr& failure);
    //! A restored or deleted room leaves the archived list at once, before the refresh.
    void forgetArchived(const QString& room);
    void removeDeletedRoom(const QString& room, const QString& name);
    using Signal = void (AppStore::*)();
    //! Stores and announces only a changed value.
    template <class T> void assign(T& field, T value, Signal changed) {
        if (field == value)
            return;
        field = std::move(value);
        emit(this->*changed)();
    }
    //! Stores and announces every write: records without equality.
    template <class T> void announce(T& field, T value, Signal changed) {
        field = std::move(value);
        emit(this->*changed)();
    }
    template <class T, class Change> void change(T& field, Change&& change, Signal changed) {
        change(field);
        emit(this->*changed)();
    }

    // Scene loops (AppStoreLoops.cpp).
    enum class Loop { Avatar, Refresh, Sync };
    struct RunningLoop {
        std::optional<QString> key;
        std::stop_source stop;
    };
    void watchLoopKeys();
    std::optional<QString> loopKey(Loop loop) const;
    void updateLoops();
    QCoro::Task<> runLoop(Loop loop, std::stop_token stop);
    void stopLoops();
    //! Stopped when the store goes: the stop of a refresh asked for without one of its own, which
    //! may resume after the store and its client are gone.
    std::stop_source m_lifetime;

    bool isCurrent(const QUuid& session) const { return m_session && m_session->id() == session; }
    void setSession(std::optional<AccountSession> session);
    void setSyncError(std::optional<QString> error);
    void setSyncLimitedUntil(std::optional<qint64> until);
    void setLoading(bool loading);
    void setAuthenticating(bool authenticating);
    void setResourceErrors(QStringList errors);
    //! The refresh's last step; false when the refresh is no longer current.
    QCoro::Task<bool> refreshArchive(const AccountSession& session, std::stop_token stop,
                                     QStringList& errors);
    void setPendingStops(QMap<QString, QMap<QString, QString>> stops);
    void setReleases(QMap<QString, QueueRelease> releases);
    void writeHistory(const QString& room);
    void afterPathChange(const QList<Route>& old);
    bool restorable(const Route& route) const;
    QList<RoomDestination> deriveAssistantRooms() const;
    //! Drops the derived assistant rooms whenever what they are derived from is announced.
    void watchAssistantRoomSources();
    const Assistant* firstAgent(const std::function<bool(const Assistant&)>& test) const;
    std::optional<QString> roomAssistant(const QString& room) const;
    bool usableRoom(const QString& room) const;
    bool droppedLeftovers(const AccountSession& session) const;
    void dropLeftovers();
    QCoro::Task<std::optional<AccountSession>>
    signIn(QString matrix, QString controller, QString username, QString password,
           std::optional<QString> fingerprint, ConfirmTrust confirmTrust, std::stop_token stop);
    // Sync passes (AppStoreSync.cpp).
    enum class PassEnd { Continue, Stop };
    QCoro::Task<PassEnd> syncPass(const AccountSession& session, const QUuid& retry,
                                  std::stop_token stop, int& backoff);
    bool replyCurrent(const AccountSession& session, const QUuid& retry,
                      const std::stop_token& stop) const;
    //! Moves the reply's events into the rooms; the rest of it is freed off the main thread.
    void applySync(const AccountSession& session, SyncResponse reply, bool firstSync,
                   QHash<QString, CachedHistory> cached);
    //! Whether a send, failed draft or queued message in `room` waits for its echo.
    bool awaitsEcho(const QString& room) const;
    void forgetHistoryFile(const QString& room);
    void pruneStops();
    // Sending (AppStoreSending.cpp).
    using Operation = std::function<QCoro::Task<>(QString text, std::stop_token stop)>;
    QCoro::Task<bool> submit(AccountSession session, QString room, QString transaction, bool group,
                             QString text, JSONObject content, Operation operation);
    QCoro::Task<> performRequest(AccountSession session, QString room, bool group, QString text,
                                 JSONObject content, Operation operation, std::stop_token stop);
    QCoro::Task<bool> deliver(AccountSession session, QString room, QString text,
                              std::optional<QString> target, QString transaction,
                              JSONObject content);
    bool validDelivery(const JSONObject& content, const QString& room, const QString& transaction);
    void deliveryFailure(const QString& text, const QString& room, const QString& transaction);
    bool refusedControl(const QList<Execution>& targets, bool stop, const QString& room,
                        const JSONObject& extra) const;

    std::optional<AccountSession> m_session;
    std::optional<Profile> m_profile;
    MatrixState m_matrix;
    std::optional<QString> m_profileAvatar;
    QUuid m_avatarRevision = QUuid::createUuid();
    QSet<QString> m_respondingToInvites;
    QMap<QString, QString> m_inviteErrors;
    QSet<QString> m_knownAssistantRooms;
    QList<Assistant> m_managers;
    QList<Assistant> m_workers;
    QList<ArchivedRoomList::Room> m_archived;
    std::optional<QString> m_archiveError;
    std::optional<QString> m_deletedRoom;
    QSet<QString> m_readOnly;
    QList<TaskRecord> m_taskIndex;
    bool m_taskIndexComplete = false;
    QList<BoardTask> m_tasks;
    QList<WorkItem> m_attention;
    QStringList m_resourceErrors;
    std::optional<QString> m_syncError;
    std::optional<qint64> m_syncLimitedUntil;
    QUuid m_syncRetry = QUuid::createUuid();
    std::optional<QString> m_error;
    bool m_loading = false;
    bool m_loadingSession = false;
    bool m_authenticating = false;
    std::optional<LoginIssue> m_loginIssue;
    QHash<QString, PendingSend> m_sendingRooms;
    QList<Team> m_teams;
    QList<Route> m_path;
    int m_workspace = 0;
    QMap<QString, QStringList> m_fileFolders;
    QString m_fileTeam;
    QList<Project> m_projects;
    std::optional<QString> m_boardError;
    bool m_reversed = false;
    QMap<QString, Draft> m_drafts;
    std::optional<ExpiredSession> m_expiredSession;
    QList<Route> m_restorePath;
    int m_selectedTab = 0;
    QMap<QString, QList<QueuedMessage>> m_queues;
    QMap<QString, QMap<QString, QString>> m_pendingStops;
    mutable std::optional<ExecutionSnapshot> m_executionSnapshot;
    mutable std::optional<QList<RoomDestination>> m_assistantRooms;
    QMap<QString, QueueRelease> m_releases;
    QSet<QString> m_submittedApprovals;
    QSet<QString> m_sendingDecisions;
    QCache<QString, QByteArray> m_thumbnails;
    QCache<QString, QByteArray> m_avatarImages;
    std::unique_ptr<APIClient> m_api;
    std::unique_ptr<SessionStorage> m_vault;
    std::unique_ptr<MessageCache> m_messageCache;
    HistoryWrites m_pendingHistory;
    std::optional<QUuid> m_refreshing;
    bool m_refreshed = false;
    bool m_directoryLoaded = false;
    std::shared_ptr<Clock> m_clock;
    bool m_sceneActive = false;
    std::array<RunningLoop, 3> m_loops;
    //! Shared by every running loop frame.
    std::shared_ptr<const void> m_loopsRunning = std::make_shared<int>(0);

    // ---- Task progress, per-room task record, board filter, artifact selection ----
public:
    //! Node progress of every main task, by task key; replaced by each refresh.
    const QHash<QString, TaskProgress>& taskProgress() const { return m_taskProgress; }
    const ConversationTasks& conversationTasks() const { return m_conversationTasks; }
    //! The person looked at the room's tasks: its unseen changes are gone.
    void clearTaskChanges(const QString& room);
    const TaskBoardFilter& board() const { return m_board; }
    void setBoard(TaskBoardFilter board);
    const ArtifactSelection& artifacts() const { return m_artifacts; }
    void setArtifacts(ArtifactSelection selection);
signals:
    void taskProgressChanged();
    void conversationTasksChanged();
    void boardChanged();
    void artifactsChanged();

private:
    QHash<QString, TaskProgress> m_taskProgress;
    ConversationTasks m_conversationTasks;
    TaskBoardFilter m_board;
    ArtifactSelection m_artifacts;
    //! Coroutines started here, kept until they finish.
    RunningTasks m_running;
};
