/*
 * Reads board tasks, their files and the archive state of their rooms, and can cancel a task or
 * change an archive. Metadata and output lists are compared with the task or node they were
 * requested for, and a mismatch is thrown as an invalid response. The two changing calls first
 * test whether the action is allowed, then build the full path, pass it through requireSegments
 * and POST it. nodeHistory runs taskMetadata for many ids at once and collects what succeeds.
 */
#include "Network/APIClient.h"

#include "Errors/Attempt.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

//! A non-empty string value of the key must equal the expected text; absent, empty or
//! non-string values pass.
bool belongs(const JSONObject& metadata, const QString& key,
             const std::optional<QString>& expected) {
    const auto value = content::string(metadata, key);
    // With expected unset, a non-empty value fails, since a string never equals an empty optional:
    // a team_id of "a" is refused for a task without a team.
    return !value || value->isEmpty() || value == expected;
}

} // namespace

QMap<QString, QString> APIClient::teamScope(const BoardTask& task) {
    // An unset team and an empty one are treated alike, and no team parameter is sent.
    if (task.teamID && !task.teamID->isEmpty())
        return {{u"team"_s, *task.teamID}};
    return {};
}

QCoro::Task<QByteArray> APIClient::data(AccountSession session, WorkspaceFile file,
                                        std::stop_token stop) {
    try {
        // A Matrix source is fetched by its mxc address; other sources supply their own path and
        // query. media points into file, which this coroutine owns, so it stays valid while the
        // download is prepared.
        if (const auto* media = std::get_if<WorkspaceFile::Matrix>(&file.source))
            co_return co_await download(std::move(session), media->uri, std::move(stop));
        co_return co_await bytes(std::move(session), file.path(), file.query(), false, std::nullopt,
                                 QString(), false, std::move(stop));
    } catch (const RateLimit& limit) {
        throw APIError::http(429, limit.description());
    }
}

QCoro::Task<JSONObject> APIClient::taskMetadata(AccountSession session, BoardTask task,
                                                std::optional<QString> node, std::stop_token stop) {
    const JSONObject metadata =
        co_await detail<JSONObject>(std::move(session), task, u"meta"_s, node, std::move(stop));
    // A node takes the place of the task id. For task T and node N, task_id must be N and
    // main_task_id must be T; without a node, task_id must be T and main_task_id is not looked at.
    const bool matching = belongs(metadata, u"task_id"_s, node.value_or(task.taskID)) &&
                          belongs(metadata, u"team_id"_s, task.teamID) &&
                          belongs(metadata, u"project_id"_s, task.projectID) &&
                          (!node || belongs(metadata, u"main_task_id"_s, task.taskID));
    if (!matching)
        throw APIError::invalidResponse();
    co_return metadata;
}

QCoro::Task<QMap<QString, JSONObject>> APIClient::nodeHistory(AccountSession session,
                                                              BoardTask task, QStringList ids,
                                                              QList<TaskAttempt> attempts,
                                                              std::stop_token stop) {
    // Without this a repeated id would be fetched more than once for the same entry in the answer.
    ids.removeDuplicates();
    QMap<QString, JSONObject> answer;
    // Four workers share the queue, so at most four fetches are ever in flight.
    const auto worker = [&]() -> QCoro::Task<> {
        while (!ids.isEmpty() && !stop.stop_requested()) {
            // No co_await lies between the empty test and this removal, so two workers cannot take
            // the same id.
            const QString id = ids.takeFirst();
            std::optional<JSONObject> metadata;
            // An unreadable id is simply left out; the caller may ask again for it.
            if (co_await attempt(taskMetadata(session, task, id, stop), metadata))
                continue;
            const auto known = std::find_if(attempts.cbegin(), attempts.cend(),
                                            [&id](const TaskAttempt& a) { return a.id == id; });
            // An id found in attempts must also match that attempt. An id not listed there is
            // accepted on the checks of taskMetadata alone.
            if (known == attempts.cend() || known->matches(*metadata, task))
                answer.insert(id, *metadata);
        }
    };
    std::vector<QCoro::Task<>> workers;
    // A QCoro task starts when it is created, so the fetches overlap before the first await below.
    // With two ids, two workers fetch and the others find the queue empty and end.
    for (int i = 0; i < 4; ++i)
        workers.push_back(worker());
    for (auto& running : workers)
        co_await running;
    // After a stop request the workers leave their loop without throwing, so the answer may cover
    // only some of the ids.
    co_return answer;
}

QCoro::Task<QList<WorkspaceFile>> APIClient::nodeOutputs(AccountSession session, BoardTask task,
                                                         QString id, bool pending,
                                                         std::stop_token stop) {
    std::optional<ArtifactList> list;
    try {
        list = co_await detail<ArtifactList>(std::move(session), task, u"files"_s, id,
                                             std::move(stop));
    } catch (const APIError& error) {
        // Only a 404 for a pending node is read as no files yet, which leaves list unset and gives
        // an empty result. For a node that is not pending, a 404 is thrown on like other errors.
        if (!pending || error.kind() != APIError::Kind::Http || error.status() != 404)
            throw;
    }
    if (!list)
        co_return QList<WorkspaceFile>();
    const QList<Artifact> artifacts = list->files.value_or(QList<Artifact>());
    // A missing taskId counts as a match, but a single artifact naming another task refuses the
    // whole list.
    const bool own = list->taskId.value_or(id) == id &&
                     std::all_of(artifacts.cbegin(), artifacts.cend(),
                                 [&id](const Artifact& a) { return a.taskId.value_or(id) == id; });
    if (!own)
        throw APIError::invalidResponse();
    QList<WorkspaceFile> files;
    for (const Artifact& artifact : artifacts) {
        // Only the kind "input" is left out; an artifact with no kind is kept as an output.
        if (artifact.kind != u"input"_s)
            files.append(artifact.file(id, task.teamID));
    }
    co_return files;
}

QCoro::Task<RoomArchiveStatus> APIClient::archiveStatus(AccountSession session, QString room,
                                                        std::stop_token stop) {
    QStringList path{u"task-rooms"_s, room, u"archive"_s};
    co_return co_await controller<RoomArchiveStatus>(std::move(session), std::move(path), {},
                                                     std::move(stop));
}

QCoro::Task<QList<ArchivedRoomList::Room>> APIClient::archived(AccountSession session,
                                                               std::stop_token stop) {
    QStringList path{u"task-rooms"_s, u"archived"_s};
    const ArchivedRoomList list = co_await controller<ArchivedRoomList>(
        std::move(session), std::move(path), {}, std::move(stop));
    co_return list.rooms;
}

QCoro::Task<> APIClient::changeArchive(AccountSession session, QString room, RoomAction action,
                                       std::stop_token stop) {
    // The action is judged by a fresh status, not by what the caller last saw. A refusal is raised
    // here as a 403 and nothing is posted.
    const RoomArchiveStatus status = co_await archiveStatus(session, room, stop);
    if (!status.permits(action))
        throw APIError::http(403, u"权限或归档状态已改变，请刷新。"_s);
    // request takes the whole path, so the api and v1 segments are written out, unlike in the
    // paths passed to controller above.
    QStringList path{u"api"_s, u"v1"_s, u"task-rooms"_s, room, rawValue(action)};
    requireSegments(path);
    co_await request<JSONValue>(session.controller(), std::move(path), session.accessToken(),
                                u"POST"_s, {}, JSONObject(), std::move(stop));
}

QCoro::Task<JSONObject> APIClient::cancel(AccountSession session, BoardTask task, bool main,
                                          QString reason, std::stop_token stop) {
    const QString trimmed = reason.trimmed();
    // Nothing is sent for a blank reason or a stage that cannot be cancelled. A task that is not
    // main also needs its project id, which becomes part of the path.
    if (trimmed.isEmpty() || !task.cancellableStage() || (!main && task.projectID.isEmpty()))
        throw APIError::invalidResponse();
    // For project P and task T, main gives api/v1/tasks/T/cancel and otherwise the path is
    // api/v1/projects/P/tasks/T/cancel.
    QStringList path{u"api"_s, u"v1"_s};
    if (!main)
        path << u"projects"_s << task.projectID;
    path << u"tasks"_s << task.taskID << u"cancel"_s;
    requireSegments(path);
    JSONObject body{{u"reason"_s, trimmed}};
    co_return co_await request<JSONObject>(session.controller(), std::move(path),
                                           session.accessToken(), u"POST"_s, teamScope(task),
                                           std::move(body), std::move(stop));
}

QCoro::Task<MessagePage> APIClient::archivedHistory(AccountSession session, QString room,
                                                    std::stop_token stop) {
    QStringList path{u"_matrix"_s, u"client"_s, u"v3"_s, u"rooms"_s, room, u"messages"_s};
    requireSegments(path);
    // With no from token the server starts at the newest event, so this returns the last 50 events
    // of the room at most.
    QMap<QString, QString> query{{u"dir"_s, u"b"_s}, {u"limit"_s, u"50"_s}};
    co_return co_await request<MessagePage>(session.matrix(), std::move(path),
                                            session.accessToken(), u"GET"_s, std::move(query),
                                            std::nullopt, std::move(stop), ReplySize::Large);
}
