/*
 * Turns the loaded state of one task into the plain values the overview tab shows. TaskDetailState
 * settles status, assignee and title between the snapshot and the board task, and make() reads it
 * together with the metadata, the task's record, the record index and the agents. Fallbacks depend
 * on whether a field is present, not on whether it has text, so an empty snapshot value still
 * hides the later sources. Nothing is cached here apart from the constant label table, so a
 * changed state needs a new make().
 */
#include "TaskDetail/TaskOverview.h"

#include "Board/TaskBoardViewModel.h"
#include "Store/TaskProgress.h"
#include "TaskDetail/NodeLook.h"
#include "Tasks/TaskEvent.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

//! The snapshot's field when it has one, else the metadata's string.
QString either(const std::optional<QString>& own, const JSONObject& meta, const QString& key) {
    // An own value that is present but empty is returned as it is; the metadata counts only when
    // own is nullopt.
    return own ? *own : content::string(meta, key).value_or(QString());
}

} // namespace

QList<TaskNode> TaskDetailState::nodes() const {
    // A missing snapshot and a snapshot without a node list both give an empty list, so callers
    // need no separate check.
    return snapshot ? snapshot->nodes.value_or(QList<TaskNode>()) : QList<TaskNode>();
}

QString TaskDetailState::status() const {
    return snapshot && snapshot->status ? *snapshot->status : task.status;
}

QString TaskDetailState::assignee() const {
    return snapshot && snapshot->assignedTo ? *snapshot->assignedTo : task.assignee;
}

QString TaskDetailState::title() const {
    return snapshot && snapshot->title ? *snapshot->title : task.title;
}

QString TaskOverview::resultLabel(const QString& status) {
    static const QHash<QString, QString> labels{{u"SUCCESS"_s, u"成功"_s},
                                                {u"SUCCESS_WITH_NOTES"_s, u"成功（附注）"_s},
                                                {u"REVISION_NEEDED"_s, u"需修订"_s},
                                                {u"BLOCKED"_s, u"阻塞"_s}};
    // The word itself is the default value, and the lookup is case-sensitive: "BLOCKED" is
    // translated, "blocked" comes back unchanged.
    return labels.value(status, status);
}

// Hours are neither padded nor wrapped at a day: 3725 seconds give "1:02:05" and 90000 give
// "25:00:00". The input must not be negative, which runTime() ensures by its order check.
QString TaskOverview::hoursMinutesSeconds(qint64 seconds) {
    return u"%1:%2:%3"_s.arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

std::optional<QString> TaskOverview::runTime(const JSONObject& meta) {
    const auto date = [&meta](const QString& key) -> std::optional<qint64> {
        const auto found = meta.constFind(key);
        return found == meta.cend() ? std::nullopt : TaskEvent::readDate(*found);
    };
    const auto created = date(u"created_at"_s);
    const auto completed = date(u"completed_at"_s);
    if (!created || !completed || *completed < *created)
        return std::nullopt;
    // The division drops a started second: a difference of 1999 becomes 1 and shows as "0:00:01".
    // Equal times give "0:00:00", not nullopt.
    return hoursMinutesSeconds((*completed - *created) / 1000);
}

QString TaskOverview::dependencyNames(const QStringList& ids, const BoardTask& task,
                                      const QList<TaskRecord>& index) {
    QStringList names;
    for (const QString& id : ids) {
        QString name = id;
        // A record must match in id, team and project; an absent team or project counts as an
        // empty one. The first match ends the search even without a title, and the id then stays
        // as the name. With ids t1 and t2 and one matching record titled "A" for t1, the text is
        // "A、t2".
        for (const TaskRecord& record : index)
            if (record.task_id == id &&
                record.team_id.value_or(QString()) == task.teamID.value_or(QString()) &&
                record.project_id.value_or(QString()) == task.projectID) {
                if (record.title)
                    name = *record.title;
                break;
            }
        names.append(name);
    }
    return names.join(u"、"_s);
}

TaskOverview TaskOverview::make(const TaskDetailState& state, const QList<TaskRecord>& index,
                                const QList<Assistant>& agents) {
    TaskOverview overview;
    const QList<TaskNode> nodes = state.nodes();
    // Without nodes, progress stays false and both counts stay 0, so no "0 / 0" title is made.
    if (!nodes.isEmpty()) {
        const TaskProgress progress(nodes);
        overview.progress = true;
        overview.completed = double(progress.completed);
        overview.total = double(progress.total);
        overview.progressTitle = u"子任务 · %1 / %2"_s.arg(progress.completed).arg(progress.total);
        overview.progressStep = progress.step(state.status()).value_or(QString());
    }
    const BoardTask& task = state.task;
    overview.assignee = state.assignee();
    overview.assigneeName = TaskBoardViewModel::assigneeName(overview.assignee);
    overview.assigneeLabel = u"负责人 "_s + overview.assignee;
    const Assistant* agent = NodeLook::agent(overview.assignee, agents);
    // An agent without a Matrix user id, or an assignee who is no known agent, falls back to the
    // raw assignee text.
    overview.avatarUser = agent && agent->matrixUserID ? *agent->matrixUserID : overview.assignee;
    overview.avatarAgent = agent ? agent->name : QString();
    overview.taskID = task.taskID;
    // The project decides the group: a task with both a project and a team shows the project title
    // and the folder symbol.
    const bool project = !task.projectID.isEmpty();
    overview.group = project ? task.projectTitle : task.teamID.value_or(QString());
    overview.groupSymbol = project ? u"folder"_s : u"person.2"_s;
    if (state.record && state.record->depends_on && !state.record->depends_on->isEmpty())
        overview.dependencies = dependencyNames(*state.record->depends_on, task, index);
    // The snapshot's result comes before the metadata's; with neither, overview.result keeps its
    // empty default.
    const std::optional<QString> ownResult =
        state.snapshot ? state.snapshot->resultStatus : std::optional<QString>();
    const QString result = either(ownResult, state.meta, u"result_status"_s);
    if (ownResult || content::string(state.meta, u"result_status"_s))
        overview.result = resultLabel(result);
    overview.duration = runTime(state.meta).value_or(QString());
    overview.description =
        either(state.snapshot ? state.snapshot->spec : std::nullopt, state.meta, u"spec"_s);
    // Depends on the description set just above, so it has to come after it.
    overview.descriptionLabel = overview.description.isEmpty() ? u"任务信息"_s : u"任务说明"_s;
    // The summary is taken from the first source that has one: snapshot, metadata, then board
    // task.
    if (state.snapshot && state.snapshot->summary)
        overview.summary = *state.snapshot->summary;
    else if (const auto own = content::string(state.meta, u"summary"_s))
        overview.summary = *own;
    else
        overview.summary = task.summary.value_or(QString());
    overview.roomNotice = !task.roomID;
    return overview;
}
