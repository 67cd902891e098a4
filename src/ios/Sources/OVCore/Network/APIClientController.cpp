/*
 * Reads account-wide lists, per-project views and task traces from the controller server. The
 * plain reads hand their path and query to the shared `controller` call and return its task
 * directly. Project reads add the team taken from the project. The trace read instead builds its
 * own URL and transfer options, because it needs longer limits and a larger body, and it checks
 * its path and status itself.
 */
#include "Network/APIClient.h"

namespace {

//! The team scope of a project's reads: "team" when the project names one.
QMap<QString, QString> scope(const Project& project) {
    // An absent and an empty team id both give an empty map, so the URL carries no `team` key
    // rather than a blank one.
    if (project.team_id && !project.team_id->isEmpty())
        return {{"team", *project.team_id}};
    return {};
}

} // namespace

// A "." or ".." component could be resolved away as a relative step: "tasks/../traces" would
// become "traces", another address. Whole components are compared, so "a..b" passes.
void APIClient::requireSegments(const QStringList& components) {
    for (const QString& component : components) {
        if (component.isEmpty() || component == QLatin1String(".") ||
            component == QLatin1String(".."))
            throw APIError::invalidAddress();
    }
}

QCoro::Task<ManagerList> APIClient::managers(AccountSession session, std::stop_token stop) {
    return controller<ManagerList>(std::move(session), QStringList{"managers"}, {},
                                   std::move(stop));
}

QCoro::Task<WorkerList> APIClient::workers(AccountSession session, std::stop_token stop) {
    return controller<WorkerList>(std::move(session), QStringList{"workers"}, {}, std::move(stop));
}

QCoro::Task<TeamList> APIClient::teams(AccountSession session, std::stop_token stop) {
    return controller<TeamList>(std::move(session), QStringList{"teams"}, {}, std::move(stop));
}

QCoro::Task<TaskIndex> APIClient::tasks(AccountSession session, std::stop_token stop) {
    return controller<TaskIndex>(std::move(session), QStringList{"tasks"}, {}, std::move(stop));
}

QCoro::Task<ProjectList> APIClient::projects(AccountSession session, std::stop_token stop) {
    return controller<ProjectList>(std::move(session), QStringList{"projects"}, {},
                                   std::move(stop));
}

QCoro::Task<Workflow> APIClient::workflow(AccountSession session, Project project,
                                          std::stop_token stop) {
    QMap<QString, QString> query = scope(project);
    query.insert("includeTasks", "true");
    return controller<Workflow>(std::move(session),
                                QStringList{"projects", project.project_id, "workflow"},
                                std::move(query), std::move(stop));
}

QCoro::Task<AttentionResponse> APIClient::attention(AccountSession session, Project project,
                                                    std::stop_token stop) {
    return controller<AttentionResponse>(std::move(session),
                                         QStringList{"projects", project.project_id, "attention"},
                                         scope(project), std::move(stop));
}

QCoro::Task<JSONValue> APIClient::taskTraces(AccountSession session, BoardTask task, bool main,
                                             std::stop_token stop) {
    QStringList path;
    // With projectID "p1" and taskID "t7" the path is projects/p1/tasks/t7/traces; when `main` is
    // set or the project is empty it is tasks/t7/traces.
    if (!main && !task.projectID.isEmpty())
        path << "projects" << task.projectID;
    path << "tasks" << task.taskID << "traces";
    // Must run before the URL is built. An empty taskID is refused here.
    requireSegments(path);
    QMap<QString, QString> query;
    if (task.teamID && !task.teamID->isEmpty())
        query.insert("team", *task.teamID);
    const QUrl url = session.controller().url(QStringList{"api", "v1"} + path, query);
    TransferOptions options;
    options.timeout = 100;
    options.idleLimitSeconds = 100;
    options.wholeLimitSeconds = 120;
    // A long run's trace is a history of its own.
    options.maxBody = m_limits.large;
    options.stop = std::move(stop);
    const HTTPReply reply = co_await send(jsonRequest(url, session.accessToken(), false, false),
                                          QByteArrayLiteral("GET"), {}, std::move(options));
    if (reply.status < 200 || reply.status > 299)
        throwFailure(reply, false);
    co_return JSONValue::decode(reply.body);
}
