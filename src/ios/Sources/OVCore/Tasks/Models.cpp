#include "Tasks/Models.h"

#include <QSet>

Profile Profile::decode(const JSONReader& reader) {
    return {reader.required<QString>("name"), reader.required<qint64>("permissionLevel"),
            reader.optional<QStringList>("accessibleTeams")};
}

Assistant Assistant::decode(const JSONReader& reader) {
    return {reader.required<QString>("name"),      reader.optional<QString>("phase"),
            reader.optional<QString>("runtime"),   reader.optional<QString>("matrixUserID"),
            reader.optional<QString>("roomID"),    reader.optional<QString>("role"),
            reader.optional<QString>("team"),      reader.optional<QString>("leaderDMRoomID"),
            reader.optional<QStringList>("skills")};
}

ManagerList ManagerList::decode(const JSONReader& reader) {
    return {reader.optional<QList<Assistant>>("managers")};
}

WorkerList WorkerList::decode(const JSONReader& reader) {
    return {reader.optional<QList<Assistant>>("workers")};
}

QString Project::id() const {
    return team_id.value_or(QString()) + QLatin1Char('/') + project_id;
}

Project Project::decode(const JSONReader& reader) {
    return {reader.required<QString>("project_id"), reader.required<QString>("title"),
            reader.required<QString>("status"), reader.optional<QString>("team_id"),
            reader.optional<JSONValue>("updated_at")};
}

ProjectList ProjectList::decode(const JSONReader& reader) {
    return {reader.optional<QList<Project>>("projects")};
}

Workflow::Node Workflow::Node::decode(const JSONReader& reader) {
    return {reader.required<QString>("id"), reader.required<QString>("name"),
            reader.required<QString>("status"), reader.optional<QString>("assignee")};
}

Workflow::Detail Workflow::Detail::decode(const JSONReader& reader) {
    return {reader.required<QString>("task_id"),     reader.optional<QString>("project_id"),
            reader.optional<QString>("result_path"), reader.optional<JSONArray>("deliverables"),
            reader.optional<QString>("status"),      reader.optional<QString>("assigned_to"),
            reader.optional<QString>("room_id"),     reader.optional<QString>("source_room_id"),
            reader.optional<QString>("summary")};
}

Workflow Workflow::decode(const JSONReader& reader) {
    return {
        reader.required<QString>("project_id"),     reader.required<QString>("title"),
        reader.required<QString>("status"),         reader.optional<QString>("team_id"),
        reader.optional<QString>("source_room_id"), reader.optional<JSONObject>("reply_route"),
        reader.optional<QList<Node>>("nodes"),      reader.optional<QList<Detail>>("tasks_detail")};
}

AttentionItem AttentionItem::decode(const JSONReader& reader) {
    return {reader.required<QString>("task_id"),  reader.required<QString>("task_title"),
            reader.optional<QString>("room_id"),  reader.required<QString>("kind"),
            reader.required<QString>("question"), reader.optional<QString>("event_id"),
            reader.required<bool>("resolved"),    reader.optional<JSONValue>("expires_at")};
}

AttentionResponse AttentionResponse::decode(const JSONReader& reader) {
    return {reader.optional<QList<AttentionItem>>("items")};
}

namespace {

bool isHexDigest(const QString& text) {
    if (text.size() != 64)
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    }
    return true;
}

//! Whether a declared path lies in this task's or this project's shared area.
bool inOwnArea(const QStringList& pieces, const QString& task, const QString& project) {
    if (pieces.at(1) == QLatin1String("tasks"))
        return pieces.at(2) == task;
    if (pieces.at(1) == QLatin1String("projects"))
        return pieces.at(2) == project;
    return false;
}

//! The shown name of a declared output; none for a content-addressed artifact that is not the
//! result.
std::optional<QString> outputName(const QStringList& pieces, bool isResult) {
    const bool taskFile = pieces.at(1) == QLatin1String("tasks");
    if (taskFile && pieces.size() == 5 && pieces.at(3) == QLatin1String("artifacts") &&
        isHexDigest(pieces.at(4)))
        return isResult ? std::optional<QString>(QStringLiteral("result.md")) : std::nullopt;
    if (taskFile && pieces.at(3) == QLatin1String("workspace") && pieces.size() > 4)
        return pieces.mid(4).join(QLatin1Char('/'));
    return pieces.mid(3).join(QLatin1Char('/'));
}

} // namespace

QList<WorkspaceFile> Workflow::Detail::outputs(const QString& project,
                                               const std::optional<QString>& team) const {
    QStringList candidates;
    if (result_path)
        candidates.append(*result_path);
    if (deliverables)
        candidates += JSONValue(*deliverables).strings();
    QSet<QString> seen;
    QList<WorkspaceFile> files;
    for (const QString& candidate : candidates) {
        const QStringList pieces = candidate.split(QLatin1Char('/'));
        if (pieces.size() < 4 ||
            !std::all_of(pieces.cbegin(), pieces.cend(), WorkspaceFile::safeName))
            continue;
        if (candidate.contains(QLatin1String("..")) || pieces.first() != QLatin1String("shared"))
            continue;
        if (seen.contains(candidate))
            continue;
        seen.insert(candidate);
        if (!inOwnArea(pieces, task_id, project))
            continue;
        const bool isResult = result_path == candidate;
        const std::optional<QString> name = outputName(pieces, isResult);
        if (!name)
            continue;
        files.append({*name, WorkspaceFile::Artifact{task_id, team, std::nullopt, std::nullopt},
                      project, candidate, isResult, std::nullopt});
    }
    return files;
}

namespace {

std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> texts) {
    for (const auto& text : texts) {
        if (text && !text->isEmpty())
            return text;
    }
    return std::nullopt;
}

} // namespace

const Workflow::Detail* Workflow::detail(const Node& node) const {
    if (!tasks_detail)
        return nullptr;
    for (const Detail& candidate : *tasks_detail) {
        if (candidate.task_id == node.id &&
            (!candidate.project_id || candidate.project_id->isEmpty() ||
             *candidate.project_id == project_id))
            return &candidate;
    }
    return nullptr;
}

QList<BoardTask> Workflow::boardTasks() const {
    QList<BoardTask> tasks;
    if (!nodes)
        return tasks;
    std::optional<QString> routeRoom;
    if (reply_route)
        routeRoom = reply_route->value(QStringLiteral("room_id")).string();
    for (const Node& node : *nodes) {
        const Detail* found = detail(node);
        BoardTask task;
        task.id = team_id.value_or(QString()) + QLatin1Char('/') + project_id + QLatin1Char('/') +
                  node.id;
        task.taskID = node.id;
        task.projectID = project_id;
        task.teamID = team_id;
        task.title = node.name;
        task.projectTitle = title;
        task.status = found && found->status ? *found->status : node.status;
        task.assignee = found && found->assigned_to
                            ? *found->assigned_to
                            : node.assignee.value_or(QStringLiteral("未分配"));
        task.roomID = firstNonEmpty({found ? found->room_id : std::nullopt,
                                     found ? found->source_room_id : std::nullopt, source_room_id,
                                     routeRoom});
        if (found) {
            task.summary = found->summary;
            task.projectFiles = found->outputs(project_id, team_id);
        }
        tasks.append(std::move(task));
    }
    return tasks;
}

TaskStage TaskStage::fromStatus(const QString& status) {
    static const QMap<QString, Value> stages = [] {
        QMap<QString, Value> table;
        const auto add = [&table](Value stage, std::initializer_list<const char*> words) {
            for (const char* word : words)
                table.insert(QString::fromLatin1(word), stage);
        };
        add(Pending, {"pending", "planned", "planning", "waiting"});
        add(Active, {"assigned", "delegated", "acknowledged", "in_progress", "in-progress",
                     "revision", "running", "active"});
        add(Review, {"submitted"});
        add(Completed, {"completed", "success", "done"});
        add(Blocked, {"blocked", "failed", "error"});
        add(Cancelled, {"cancelled", "canceled"});
        return table;
    }();
    return stages.value(status, Unknown);
}

QList<TaskStage> TaskStage::allCases() {
    return {Pending, Active, Review, Completed, Blocked, Cancelled, Unknown};
}

QString TaskStage::rawValue() const {
    switch (m_value) {
    case Pending:
        return QStringLiteral("待开始");
    case Active:
        return QStringLiteral("进行中");
    case Review:
        return QStringLiteral("待验收");
    case Completed:
        return QStringLiteral("已完成");
    case Blocked:
        return QStringLiteral("受阻");
    case Cancelled:
        return QStringLiteral("已取消");
    case Unknown:
        break;
    }
    return QStringLiteral("未知状态");
}

std::optional<TaskStage> TaskStage::fromRawValue(const QString& text) {
    for (const TaskStage stage : allCases()) {
        if (stage.rawValue() == text)
            return stage;
    }
    return std::nullopt;
}

QString TaskStage::label(const QString& status) {
    if (status == QLatin1String("revision"))
        return QStringLiteral("需修订");
    if (status == QLatin1String("failed") || status == QLatin1String("error"))
        return QStringLiteral("失败");
    if (status == QLatin1String("blocked"))
        return QStringLiteral("阻塞");
    if (status == QLatin1String("assigned"))
        return QStringLiteral("已派发");
    return fromStatus(status).rawValue();
}

size_t qHash(TaskStage stage, size_t seed) {
    return ::qHash(int(stage.value()), seed);
}

WorkItem::WorkItem(const Project& project, AttentionItem attention)
    : id(project.id() + QLatin1Char('/') + attention.task_id + QLatin1Char('/') +
         attention.event_id.value_or(attention.kind)),
      item(std::move(attention)), projectTitle(project.title) {}
