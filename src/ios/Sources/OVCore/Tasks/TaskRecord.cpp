/*
 * Decodes the controller's task records, adds them to the board and reads task links out of
 * message text. Top-level records become board tasks unless the workflow already supplies one with
 * the same id. A link is cut from its message and percent-decoded into a task id and a room, which
 * resolve() then looks up among the board tasks. That lookup needs both sides to write the room
 * alike, so the record's room prefix is removed when the board task is made.
 */
#include "Tasks/TaskRecord.h"

#include "Tasks/Models.h"

#include <QSet>
#include <QStringDecoder>

#include <cctype>

using namespace Qt::StringLiterals;

// Values are assigned by position, so this order must follow the field order of the struct;
// swapping two text fields would still compile. Only "task_id" is mandatory.
TaskRecord TaskRecord::decode(const JSONReader& reader) {
    return {reader.required<QString>("task_id"),        reader.optional<QString>("parent_task_id"),
            reader.optional<QString>("main_task_id"),   reader.optional<QString>("task_kind"),
            reader.optional<QString>("title"),          reader.optional<QString>("status"),
            reader.optional<QString>("assigned_to"),    reader.optional<QString>("team_id"),
            reader.optional<QString>("project_id"),     reader.optional<QString>("room_id"),
            reader.optional<QString>("source_room_id"), reader.optional<QStringList>("depends_on"),
            reader.optional<JSONValue>("created_at")};
}

TaskIndex TaskIndex::decode(const JSONReader& reader) {
    return {reader.optional<bool>("complete"), reader.optional<QList<TaskRecord>>("tasks")};
}

namespace {

bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// An empty room_id counts as missing and gives way to source_room_id. The five characters of
// "room:" are dropped, so "room:!abc" becomes "!abc".
std::optional<QString> recordRoom(const TaskRecord& record) {
    for (const auto& room : {record.room_id, record.source_room_id}) {
        if (present(room))
            return room->startsWith(u"room:"_s) ? room->mid(5) : *room;
    }
    return std::nullopt;
}

BoardTask boardTask(const TaskRecord& record, const QString& id) {
    BoardTask task;
    task.id = id;
    task.taskID = record.task_id;
    task.projectID = record.project_id.value_or(QString());
    task.teamID = record.team_id;
    task.title = record.title.value_or(record.task_id);
    // An empty project id falls back to the team id here, whereas an empty title above is kept,
    // since only an absent one is replaced.
    task.projectTitle =
        present(record.project_id) ? *record.project_id : record.team_id.value_or(QString());
    task.status = record.status.value_or(QString());
    task.assignee = record.assigned_to.value_or(u"未分配"_s);
    task.roomID = recordRoom(record);
    return task;
}

} // namespace

QList<BoardTask> mergeTaskRecords(const QList<TaskRecord>& records,
                                  const QList<BoardTask>& workflow) {
    QList<BoardTask> result = workflow;
    QSet<QString> ids;
    for (const BoardTask& task : workflow)
        ids.insert(task.id);
    for (const TaskRecord& record : records) {
        // Execution records and records with a parent belong to a main task and get no board entry
        // of their own.
        if (record.task_kind == u"execution"_s || present(record.parent_task_id))
            continue;
        // Team a, project p and task t1 give "a/p/t1"; an absent part stays as an empty slot.
        // Workflow ids must have the same form for the duplicate test to recognise them.
        const QString id = record.team_id.value_or(QString()) + u'/' +
                           record.project_id.value_or(QString()) + u'/' + record.task_id;
        if (ids.contains(id))
            continue;
        // Remembering the new id also drops a later record that repeats it.
        ids.insert(id);
        result.append(boardTask(record, id));
    }
    return result;
}

// Works on bytes because one character can span several escapes: "%C3%A9" becomes two bytes and
// only together decodes to "é".
std::optional<QString> percentDecoded(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded.append(bytes[i]);
            continue;
        }
        const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); };
        // Both digits are checked first because fromHex skips invalid characters instead of
        // failing. A text ending in "%4" is refused.
        if (i + 2 >= bytes.size() || !isHex(bytes[i + 1]) || !isHex(bytes[i + 2]))
            return std::nullopt;
        decoded.append(QByteArray::fromHex(bytes.mid(i + 1, 2)));
        i += 2;
    }
    // Stateless decoding makes a sequence cut off at the end an error instead of holding it for a
    // next call. The conversion runs when the QString is made, so the error must be queried after
    // that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = utf8(decoded);
    if (utf8.hasError())
        return std::nullopt;
    return result;
}

std::optional<TaskLink> TaskLink::read(const QString& text) {
    static const QString marker = u"[查看任务](#workbench/tasks/"_s;
    static const QString separator = u"/collaboration?room="_s;
    const qsizetype start = text.indexOf(marker);
    if (start < 0)
        return std::nullopt;
    const qsizetype targetStart = start + marker.size();
    // The first closing parenthesis ends the link, so one inside an id has to be written as "%29".
    const qsizetype close = text.indexOf(u')', targetStart);
    if (close < 0)
        return std::nullopt;
    // Splitting before decoding keeps an escaped separator inside a part from being taken for the
    // real one.
    const QStringList pieces = text.mid(targetStart, close - targetStart).split(separator);
    if (pieces.size() != 2)
        return std::nullopt;
    const auto task = percentDecoded(pieces[0]);
    const auto room = percentDecoded(pieces[1]);
    if (!task || task->isEmpty() || !room || !room->startsWith(u'!'))
        return std::nullopt;
    // Only the outer ends are trimmed; spaces on both sides of a link in mid-sentence remain.
    const QString rest = text.left(start) + text.mid(close + 1);
    return TaskLink{rest.trimmed(), *task, *room};
}

std::optional<BoardTask> TaskLink::resolve(const QList<BoardTask>& tasks) const {
    std::optional<BoardTask> found;
    for (const BoardTask& task : tasks) {
        if (task.taskID != taskID || task.roomID != roomID)
            continue;
        // A second match makes the link ambiguous, so nothing is returned rather than the first
        // hit.
        if (found)
            return std::nullopt;
        found = task;
    }
    return found;
}
