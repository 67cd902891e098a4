#pragma once

#include "Conversation/ChatContextUsage.h"
#include "Conversation/SecureInput.h"
#include "Network/AccountSession.h"
#include "Network/FileDownload.h"
#include "Network/NoRedirect.h"
#include "Network/ServerAddress.h"
#include "Room/SyncResponse.h"
#include "Tasks/Dashboard.h"
#include "Tasks/Lifecycle.h"
#include "Tasks/Models.h"
#include "Tasks/TaskAttempt.h"
#include "Tasks/TaskRecord.h"
#include "Tasks/Team.h"
#include "JSON/APIError.h"
#include "JSON/JSONDecoding.h"
#include "JSON/JSONValue.h"

#include <QCoroTask>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

//! One received HTTP reply, whatever its status.
struct HTTPReply {
    int status = 0;
    QUrl url;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;

    //! A header's value by case-insensitive name.
    std::optional<QString> header(const QByteArray& name) const;
};

//! How one transfer is bounded and observed.
struct TransferOptions {
    //! The request's own time-out in seconds: the longest wait for the next bytes.
    std::optional<double> timeout;
    //! The session's bounds: the longest silence and the longest whole transfer.
    double idleLimitSeconds = 45;
    double wholeLimitSeconds = 60;
    //! A reply body longer than this ends the transfer with APIError::tooLarge. Without one the
    //! client's cap for JSON replies applies, or for a `sink` its cap for downloads.
    std::optional<qint64> maxBody;
    NoRedirect::Progress progress;
    std::stop_token stop;
    //! When set, the body is written here as it arrives instead of being held in memory; a failed
    //! write ends the transfer with a FileError.
    QIODevice* sink = nullptr;

    //! The common case: a 60-second request time-out, cancelled by `stop`.
    static TransferOptions standard(std::stop_token stop, NoRedirect::Progress progress = {}) {
        TransferOptions options;
        options.timeout = 60;
        options.progress = std::move(progress);
        options.stop = std::move(stop);
        return options;
    }
};

//! How much of a reply the client takes before it gives up on it.
enum class ReplySize {
    //! Ordinary JSON replies.
    Standard,
    //! Sync and history pages, which may hold many large events.
    Large,
};

//! The one HTTP client of the app. It keeps no account state: every call takes the address and the
//! credentials it needs. Calls are coroutines on the main thread; cancelling the stop token aborts
//! the reply and the call throws the transport's cancellation error.
class APIClient {
public:
    //! The homeserver refused a request as too frequent; wait `seconds` (1 to 300) before the next.
    struct RateLimit : ReadableError {
        RateLimit(const std::optional<JSONValue>& milliseconds,
                  const std::optional<QString>& header);
        int seconds;

    private:
        explicit RateLimit(int seconds);
    };

    //! Without a transport the client makes its own: no redirects, no disk cache, no cookie
    //! storage.
    explicit APIClient(QNetworkAccessManager* transport = nullptr,
                       NoRedirect::ChallengeHandler challenge = {});
    ~APIClient();
    APIClient(const APIClient&) = delete;
    APIClient& operator=(const APIClient&) = delete;

    //! Reply size caps in bytes. `large` comes from the setting "network/largeReplyMiB".
    struct Limits {
        qint64 json = 8 << 20;
        qint64 large = 256 << 20;
        //! Raw bytes held in memory: media, thumbnails, files and avatars.
        qint64 bytes = 128 << 20;
        //! Downloads streamed into preview copies.
        qint64 download = qint64(2) << 30;
    };
    const Limits& limits() const { return m_limits; }
    void setLimits(Limits limits) { m_limits = limits; }

    QNetworkAccessManager* transport() const { return m_transport; }
    const NoRedirect::ChallengeHandler& challengeHandler() const { return m_challenge; }

    //! The generic JSON call: a homeserver rate limit becomes APIError::http 429 with its text.
    template <class T>
    QCoro::Task<T> request(ServerAddress server, QStringList path, std::optional<QString> token,
                           QString method, QMap<QString, QString> query = {},
                           std::optional<JSONObject> body = {}, std::stop_token stop = {},
                           ReplySize size = ReplySize::Standard) {
        try {
            co_return co_await perform<T>(std::move(server), std::move(path), std::move(token),
                                          std::move(method), std::move(query), std::move(body),
                                          std::nullopt, false, std::move(stop), size);
        } catch (const RateLimit& limit) {
            throw APIError::http(429, limit.description());
        }
    }

    //! The core: throws RateLimit, APIError, TransportError, EncodingError and DecodingError.
    template <class T>
    QCoro::Task<T> perform(ServerAddress server, QStringList path, std::optional<QString> token,
                           QString method, QMap<QString, QString> query,
                           std::optional<JSONObject> body, std::optional<double> timeout,
                           bool noStore, std::stop_token stop = {},
                           ReplySize size = ReplySize::Standard) {
        const QByteArray bytes = co_await performBody(
            std::move(server), std::move(path), std::move(token), std::move(method),
            std::move(query), std::move(body), timeout, noStore, std::move(stop), size);
        co_return decodeJSON<T>(bytes);
    }

    //! `perform` up to the body of a 2xx reply, before decoding.
    QCoro::Task<QByteArray>
    performBody(ServerAddress server, QStringList path, std::optional<QString> token,
                QString method, QMap<QString, QString> query, std::optional<JSONObject> body,
                std::optional<double> timeout, bool noStore, std::stop_token stop = {},
                ReplySize size = ReplySize::Standard);

    //! Sends one request and returns its reply whatever the status. A transfer that ends with a
    //! network error, a reply cut short included, throws TransportError even after a status
    //! arrived; a body past its cap throws APIError::tooLarge.
    QCoro::Task<HTTPReply> send(QNetworkRequest request, QByteArray method, QByteArray body,
                                TransferOptions options);

    //! Raw-byte transfers read no error text: a refused status is APIError::http with the
    //! standard reason phrase (and the body's Matrix errcode, for the media fallback).
    static void requireSuccess(const HTTPReply& reply);
    //! The refusal of a raw transfer with this status and error body.
    static APIError refusal(int status, const QByteArray& body);
    //! An error body larger than this is not looked into.
    static constexpr qint64 kErrorBodyLimit = 65536;
    //! The homeserver does not know the endpoint: 404, or 400 or 405 with "M_UNRECOGNIZED".
    static bool isUnknownEndpoint(const APIError& error);

    // ---- Sign-in and sign-out ----

    //! The controller refused the freshly issued Matrix token; shown by the text of `cause`.
    struct ControllerLoginError : ReadableError {
        explicit ControllerLoginError(std::exception_ptr refusal)
            : ReadableError(errorDescription(refusal)), cause(std::move(refusal)) {}
        std::exception_ptr cause;
        [[noreturn]] void rethrowCause() const { std::rethrow_exception(cause); }
    };

    //! Matrix password login confirmed by the controller; a refused token is signed out again.
    QCoro::Task<AccountSession> loginHuman(ServerAddress matrix, ServerAddress controller,
                                           QString username, QString password,
                                           std::stop_token stop = {});
    //! `loginHuman` with the controller's refusal thrown as its cause.
    QCoro::Task<AccountSession> login(ServerAddress matrix, ServerAddress controller,
                                      QString username, QString password,
                                      std::stop_token stop = {});
    //! The controller profile of the signed-in person.
    QCoro::Task<Profile> me(AccountSession session, std::stop_token stop = {});
    //! Signs out of the dashboard (never failing), then of the homeserver.
    QCoro::Task<> logout(AccountSession session, std::stop_token stop = {});
    //! The Matrix logout of one token; a rate limit arrives as APIError::http 429.
    QCoro::Task<> logoutToken(ServerAddress matrix, QString token, std::stop_token stop = {});

    // ---- Matrix sync, history and search ----

    //! Kept events in server order and the token of the next page, absent when paging ends.
    struct EventPage {
        QList<MatrixEvent> events;
        std::optional<QString> next;
    };

    //! The long poll: the only Matrix call that lets RateLimit through, so the loop can wait it.
    QCoro::Task<SyncResponse> syncUpdates(AccountSession session, std::optional<QString> since,
                                          bool wait, std::stop_token stop = {});
    //! As `syncUpdates`, with a rate limit reported as APIError::http 429.
    QCoro::Task<SyncResponse> sync(AccountSession session, std::optional<QString> since,
                                   bool wait = true, std::stop_token stop = {});
    //! One backwards page of at most 50 events from `from`.
    QCoro::Task<MessagePage> messages(AccountSession session, QString room, QString from,
                                      std::stop_token stop = {});
    //! Server-side search among the room's messages; foreign or malformed hits are dropped.
    QCoro::Task<EventPage> searchMessages(AccountSession session, QString room, QString term,
                                          std::optional<QString> next, int limit = 50,
                                          std::stop_token stop = {});
    //! One backwards page of the room's group-control "steer" events.
    QCoro::Task<EventPage> searchSupplements(AccountSession session, QString room, QString from,
                                             std::stop_token stop = {});
    //! The first version of an edited message; any other event is an invalid response.
    QCoro::Task<MatrixEvent> originalMessage(AccountSession session, QString room, QString event,
                                             std::stop_token stop = {});
    //! The reply fallback of an assistant reminder; gives up quietly after 3.5 s, never throws
    //! (cancellation included: the caller checks its own token).
    QCoro::Task<std::optional<QString>> reminderPrefix(AccountSession session, QString room,
                                                       QString event, std::stop_token stop = {});
    QCoro::Task<QList<MatrixEvent>> roomState(AccountSession session, QString room,
                                              std::stop_token stop = {});
    QCoro::Task<QStringList> joinedRooms(AccountSession session, std::stop_token stop = {});
    //! The own avatar's media URI; none when the server has no avatar (404).
    QCoro::Task<std::optional<QString>> profileAvatar(AccountSession session,
                                                      std::stop_token stop = {});

    // ---- Matrix room actions ----

    //! An "m.room.message" under the caller's transaction id, so a retry is the same request.
    //! Returns the event id.
    QCoro::Task<QString> send(AccountSession session, QString room, QString body,
                              QString transactionID, std::optional<QString> mention = {},
                              JSONObject extra = {}, std::stop_token stop = {});
    //! A "com.orvanta.group_control" event under "orvanta_group_" and the content's own
    //! transaction id, the form its echo is recognised by. Returns the event id.
    QCoro::Task<QString> sendGroupControl(AccountSession session, QString room,
                                          QString transactionID, JSONObject content,
                                          std::stop_token stop = {});
    QCoro::Task<> groupControl(AccountSession session, QString room, QString transactionID,
                               JSONObject content, std::stop_token stop = {});
    //! Joining a room id checks that the server joined that very room.
    QCoro::Task<> join(AccountSession session, QString room, std::stop_token stop = {});
    QCoro::Task<> rejectInvite(AccountSession session, QString room, std::stop_token stop = {});
    //! A private room with `userID` invited and marked direct; returns its id.
    QCoro::Task<QString> createDirectRoom(AccountSession session, QString userID,
                                          std::stop_token stop = {});
    //! Replaces the whole "m.direct" map: the caller passes every entry.
    QCoro::Task<> setDirectRooms(AccountSession session, QMap<QString, QStringList> rooms,
                                 std::stop_token stop = {});
    QCoro::Task<> redact(AccountSession session, QString room, QString event, QString transactionID,
                         std::stop_token stop = {});
    //! Moves the fully-read marker to `event` and the read receipt to `receipt` in one request.
    QCoro::Task<> markRead(AccountSession session, QString room, QString event, QString receipt,
                           std::stop_token stop = {});
    QCoro::Task<> markRead(AccountSession session, QString room, QString event,
                           std::stop_token stop = {});

    // ---- Matrix media ----

    //! Uploads bytes under their file name; `progress` gets whole percentages on the main thread.
    //! Returns the checked media URI.
    QCoro::Task<QString> upload(AccountSession session, QString name, QByteArray data, QString mime,
                                NoRedirect::Progress progress = {}, std::stop_token stop = {});
    QCoro::Task<QByteArray> download(AccountSession session, QString mxc,
                                     std::stop_token stop = {});
    //! Scaled by the server to fit 400 x 320.
    QCoro::Task<QByteArray> thumbnail(AccountSession session, QString mxc,
                                      std::stop_token stop = {});

    //! [server name, media id] of "mxc://server/id" when both are safe single path components.
    static std::optional<QStringList> mediaParts(const QString& mxc);

    //! Runs `fetch` on the authenticated media path, then on the older one when the server does
    //! not know the first (`isUnknownEndpoint`).
    //! Throws APIError::invalidAddress for an unusable URI before fetching anything.
    template <class T>
    static QCoro::Task<T> media(QString mxc, QString operation,
                                std::function<QCoro::Task<T>(QStringList)> fetch) {
        const auto parts = mediaParts(mxc);
        if (!parts)
            throw APIError::invalidAddress();
        // Built outside co_await: GCC 12 miscompiles braced lists of literals inside one.
        const QStringList current = QStringList{"client", "v1", "media", operation} + *parts;
        const QStringList older = QStringList{"media", "v3", operation} + *parts;
        try {
            co_return co_await fetch(current);
        } catch (const APIError& error) {
            if (!isUnknownEndpoint(error))
                throw;
        }
        co_return co_await fetch(older);
    }

    //! GET of "_matrix" + `path` with the session's token: raw bytes, no Accept header, a refused
    //! status as APIError::http with the standard phrase.
    QCoro::Task<QByteArray> mediaBytes(AccountSession session, QStringList path,
                                       QMap<QString, QString> query = {},
                                       std::stop_token stop = {});

    // ---- Controller reads ----

    //! The generic controller read: GET below "api", "v1" with the session's token.
    template <class T>
    QCoro::Task<T> controller(AccountSession session, QStringList path,
                              QMap<QString, QString> query = {}, std::stop_token stop = {}) {
        requireSegments(path);
        // Built before the await: GCC 12 miscompiles array temporaries inside co_await.
        QStringList fullPath = QStringList{"api", "v1"} + path;
        co_return co_await request<T>(session.controller(), std::move(fullPath),
                                      session.accessToken(), QStringLiteral("GET"),
                                      std::move(query), std::nullopt, std::move(stop));
    }
    QCoro::Task<ManagerList> managers(AccountSession session, std::stop_token stop = {});
    QCoro::Task<WorkerList> workers(AccountSession session, std::stop_token stop = {});
    QCoro::Task<TeamList> teams(AccountSession session, std::stop_token stop = {});
    QCoro::Task<TaskIndex> tasks(AccountSession session, std::stop_token stop = {});
    QCoro::Task<ProjectList> projects(AccountSession session, std::stop_token stop = {});
    QCoro::Task<Workflow> workflow(AccountSession session, Project project,
                                   std::stop_token stop = {});
    QCoro::Task<AttentionResponse> attention(AccountSession session, Project project,
                                             std::stop_token stop = {});
    //! The raw trace document of a task, read with longer bounds than other calls; `main` leaves
    //! the project out of the path.
    QCoro::Task<JSONValue> taskTraces(AccountSession session, BoardTask task, bool main,
                                      std::stop_token stop = {});
    //! Ids from servers become single path segments; an empty, "." or ".." one would address
    //! another resource, so it is refused with APIError::invalidAddress.
    static void requireSegments(const QStringList& components);

    // ---- Chat context, secure input and squad deployment ----

    //! An agent's context usage in a room; an action asks for a compaction or cancels one.
    //! Replies are never cached or stored, and a refusal shows only the status's phrase.
    QCoro::Task<ChatContextUsage> chatContext(AccountSession session, QString room, QString agent,
                                              std::optional<ContextAction> action = {},
                                              std::stop_token stop = {});
    //! Ticket calls go only over TLS or to the device itself and only for well-formed ids
    //! (APIError::invalidAddress, nothing sent); a reply that is not the ticket asked for,
    //! addressed to the session's user, is APIError::invalidResponse.
    QCoro::Task<SecureInputTicket> secureInput(AccountSession session, QString id,
                                               std::stop_token stop = {});
    QCoro::Task<SecureInputTicket> submitSecureInput(AccountSession session, QString id,
                                                     SecureInputEnvelope envelope,
                                                     std::stop_token stop = {});
    QCoro::Task<SecureInputTicket> cancelSecureInput(AccountSession session, QString id,
                                                     std::stop_token stop = {});
    //! Posts the instructions into the default Manager's private chat, mentioning it, once the
    //! Manager runs there and the account has joined that chat (else APIError::http 403). The
    //! request id is the transaction id, so a retry is the same message. Returns the event id.
    QCoro::Task<QString> deploySquad(AccountSession session, QString room, QString manager,
                                     QString prompt, QUuid requestID, std::stop_token stop = {});

    // ---- Dashboard and team files ----

    //! A dashboard request with the session's cookie; no cookie store or cache is involved.
    //! Throws APIError::invalidAddress for an invalid route component and APIError::http 401
    //! "Dashboard" without a dashboard access (but for the sign-in route).
    static QNetworkRequest dashboardURLRequest(const AccountSession& session, QStringList route,
                                               QMap<QString, QString> query = {});
    //! A copy of the session holding a new dashboard access, checked against the account and its
    //! controller profile; a rejected dashboard session is signed out again.
    QCoro::Task<AccountSession> connectDashboard(AccountSession session, QString password,
                                                 std::stop_token stop = {});
    //! Best effort; never fails.
    QCoro::Task<> logoutDashboard(AccountSession session, std::stop_token stop = {});
    QCoro::Task<QByteArray> dashboardAvatar(AccountSession session, QString name, bool agent,
                                            std::stop_token stop = {});
    QCoro::Task<QList<TeamFile>> teamFiles(AccountSession session, Team team, QStringList folder,
                                           std::stop_token stop = {});
    QCoro::Task<QByteArray> teamData(AccountSession session, TeamFile file,
                                     std::stop_token stop = {});
    //! Stores the bytes under a fresh "<UUID>-" name; an existing file is never replaced.
    QCoro::Task<WorkspaceFile> saveToPersonal(AccountSession session, QString human,
                                              SaveDirectory directory, QString name,
                                              QByteArray data, QString mime,
                                              std::stop_token stop = {});
    QCoro::Task<TeamFile> saveToTeam(AccountSession session, Team team, QString human,
                                     SaveDirectory directory, QString name, QByteArray data,
                                     QString mime, std::stop_token stop = {});
    //! A raw-bytes transfer below "_matrix" (`matrix`) or "api", "v1": GET without data, else
    //! POST to the homeserver or PUT to the controller.
    QCoro::Task<QByteArray> bytes(AccountSession session, QStringList path,
                                  QMap<QString, QString> query, bool matrix,
                                  std::optional<QByteArray> data, QString mime, bool createOnly,
                                  std::stop_token stop = {});
    //! The fetch of one team file, shared by the byte read and the preview copy.
    static QNetworkRequest teamFileRequest(const AccountSession& session, const TeamFile& file);
    //! The request of a raw transfer below "_matrix" (`matrix`) or "api", "v1" with the session's
    //! token and no Accept header; shared by byte reads, media and preview copies.
    static QNetworkRequest bytesRequest(const AccountSession& session, const QStringList& path,
                                        const QMap<QString, QString>& query, bool matrix);
    //! Path components of raw transfers pass WorkspaceFile::safeName: not empty, not "." or "..",
    //! no "/", "\" or NUL.
    static void requirePlainComponents(const QStringList& components);
    //! The dashboard reply check: 2xx passes; otherwise APIError::http with the body's "error"
    //! text or "Dashboard".
    static void requireDashboardSuccess(const HTTPReply& reply);

    // ---- Tasks, files and teams ----

    //! The bytes of a file: Matrix media from the homeserver, any other file from the controller.
    //! A path component that is empty, "." or ".." or holds "/" is APIError::invalidAddress.
    QCoro::Task<QByteArray> data(AccountSession session, WorkspaceFile file,
                                 std::stop_token stop = {});
    //! A per-task document: GET "tasks", `node` or the task's id, then `part`, scoped by team.
    template <class T>
    QCoro::Task<T> detail(AccountSession session, BoardTask task, std::optional<QString> part = {},
                          std::optional<QString> node = {}, std::stop_token stop = {}) {
        QStringList path{QStringLiteral("tasks"), node.value_or(task.taskID)};
        if (part)
            path.append(*part);
        QMap<QString, QString> query = teamScope(task);
        co_return co_await controller<T>(std::move(session), std::move(path), std::move(query),
                                         std::move(stop));
    }
    //! "team" when the board task names a non-empty team.
    static QMap<QString, QString> teamScope(const BoardTask& task);
    //! The metadata of the task or one of its nodes, checked to belong to it (task, team,
    //! project and, for a node, main task); a foreign one is APIError::invalidResponse.
    QCoro::Task<JSONObject> taskMetadata(AccountSession session, BoardTask task,
                                         std::optional<QString> node = {},
                                         std::stop_token stop = {});
    //! The metadata of several nodes or attempts, at most four fetches in flight; never throws.
    //! Failed ids, and attempts whose metadata is not that attempt, are missing from the answer.
    QCoro::Task<QMap<QString, JSONObject>> nodeHistory(AccountSession session, BoardTask task,
                                                       QStringList ids, QList<TaskAttempt> attempts,
                                                       std::stop_token stop = {});
    //! The output files of one node; a pending node that has not run yet (404) has none.
    QCoro::Task<QList<WorkspaceFile>> nodeOutputs(AccountSession session, BoardTask task,
                                                  QString id, bool pending,
                                                  std::stop_token stop = {});
    QCoro::Task<RoomArchiveStatus> archiveStatus(AccountSession session, QString room,
                                                 std::stop_token stop = {});
    QCoro::Task<QList<ArchivedRoomList::Room>> archived(AccountSession session,
                                                        std::stop_token stop = {});
    //! Re-reads the room's state first: an action no longer permitted is refused with 403 and
    //! nothing is sent.
    QCoro::Task<> changeArchive(AccountSession session, QString room, RoomAction action,
                                std::stop_token stop = {});
    //! Cancels with the trimmed reason; a blank reason, a stage that cannot be cancelled or a
    //! project task without project is APIError::invalidResponse before any request.
    QCoro::Task<JSONObject> cancel(AccountSession session, BoardTask task, bool main,
                                   QString reason, std::stop_token stop = {});
    //! The newest page of at most 50 events of an archived room.
    QCoro::Task<MessagePage> archivedHistory(AccountSession session, QString room,
                                             std::stop_token stop = {});

    // ---- File downloads ----

    //! A preview copy of a personal file, task artifact or Matrix media item.
    QCoro::Task<std::shared_ptr<FileDownload>> localFile(AccountSession session, WorkspaceFile file,
                                                         std::stop_token stop = {});
    //! A preview copy of a team file, fetched with the dashboard cookie.
    QCoro::Task<std::shared_ptr<FileDownload>> localFile(AccountSession session, TeamFile file,
                                                         std::stop_token stop = {});
    //! One download into a copy; only status 200 is accepted.
    QCoro::Task<std::shared_ptr<FileDownload>> downloadFile(QNetworkRequest request, QString name,
                                                            std::stop_token stop = {});

    //! The standard options of a raw transfer held in memory, with the cap for raw bytes.
    TransferOptions rawOptions(std::stop_token stop) const {
        TransferOptions options = TransferOptions::standard(std::move(stop));
        options.maxBody = m_limits.bytes;
        return options;
    }

    //! Neither reads nor writes a cache or cookies for this request.
    static void storeNothing(QNetworkRequest& request);

    //! The JSON request of `perform`, before sending.
    static QNetworkRequest jsonRequest(const QUrl& url, const std::optional<QString>& token,
                                       bool hasBody, bool noStore);

    //! The error a refused reply stands for, by the homeserver's rules when `homeserver` is true.
    //! Throws RateLimit or APIError.
    [[noreturn]] static void throwFailure(const HTTPReply& reply, bool homeserver);

private:
    QNetworkAccessManager* m_transport;
    std::unique_ptr<QNetworkAccessManager> m_ownTransport;
    NoRedirect::ChallengeHandler m_challenge;
    Limits m_limits;
};
