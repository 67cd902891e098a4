/*
 * Recognises files delivered as task outputs, ties them to board tasks, and reads review reports
 * and writes repair requests from them. `messageDelivery` takes the task id and path from a file
 * message, and `resolve` then follows the id through the task records to a single board task.
 * `ReviewReport::read` turns the wire words into display labels, which `blockers` and `repairText`
 * use afterwards. Doubtful input gives an empty optional rather than a guess.
 */
#include "Tasks/Delivery.h"

#include "Room/ChatMessage.h"
#include "Tasks/Workspace.h"
#include "Wire/WireNames.h"
#include "JSON/JSONContent.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Treats an empty string like an absent one, so callers can fall back with a single `value_or`.
std::optional<QString> nonEmpty(const JSONObject& object, const QString& key) {
    auto text = content::string(object, key);
    return text && !text->isEmpty() ? text : std::nullopt;
}

std::optional<QString> verdictLabel(const QString& word) {
    if (word == u"pass"_s)
        return u"审查通过"_s;
    if (word == u"revision_needed"_s)
        return u"需修订"_s;
    if (word == u"blocked"_s)
        return u"阻塞"_s;
    return std::nullopt;
}

// `blockers` compares against the label returned here for "blocker", so the two texts must change
// together.
std::optional<QString> severityLabel(const QString& word) {
    if (word == u"blocker"_s)
        return u"阻断"_s;
    if (word == u"suggestion"_s)
        return u"建议"_s;
    return std::nullopt;
}

std::optional<ReviewReport::Issue> readIssue(const JSONValue& element) {
    const JSONObject* object = element.object();
    if (!object || object->isEmpty())
        return std::nullopt;
    const auto id = nonEmpty(*object, u"id"_s);
    // A missing severity becomes an empty word, which has no label, and so rejects the issue just
    // as an unknown word does.
    const auto severity = severityLabel(content::string(*object, u"severity"_s).value_or(""));
    if (!id || !severity)
        return std::nullopt;
    // An issue without an anchor is shown by its id, so `repairText` has something to print for
    // it.
    return ReviewReport::Issue{*id, *severity, nonEmpty(*object, u"anchor"_s).value_or(*id),
                               nonEmpty(*object, u"repro"_s), nonEmpty(*object, u"owner_node"_s)};
}

} // namespace

std::optional<TaskDelivery> messageDelivery(const ChatMessage& message) {
    const auto file = messageAttachment(message);
    if (!file || content::string(message.content, u"msgtype"_s) != wire::msgtype::file)
        return std::nullopt;
    const JSONObject* marker = content::object(message.content, wire::key::taskArtifact);
    if (!content::isNonEmptyObject(marker) || content::string(*marker, u"kind"_s) != u"output"_s)
        return std::nullopt;
    const auto task = nonEmpty(*marker, u"taskId"_s);
    const auto name = content::string(*marker, u"name"_s);
    // The path must end in the attached file's name: "out/report.pdf" fits an attachment
    // "report.pdf" but not "notes.pdf".
    if (!task || !name || name->split(u'/').last() != file->name)
        return std::nullopt;
    return TaskDelivery{*task, *name};
}

QString captionOrText(const ChatMessage& message) {
    const QString& body = message.body;
    const auto file = messageAttachment(message);
    if (!file)
        return body;
    if (body == file->name)
        return QString();
    // The body may repeat the whole delivery path instead of the bare file name, and that is no
    // caption either.
    if (const auto delivered = messageDelivery(message); delivered && delivered->path == body)
        return QString();
    return body;
}

// Works in two steps: the task id and room select one record, then that record selects one board
// task. A second match in either step ends the search, because picking the first would depend on
// list order.
std::optional<std::pair<BoardTask, std::optional<QString>>>
TaskDelivery::resolve(const QString& room, const QList<TaskRecord>& index,
                      const QList<BoardTask>& tasks) const {
    const TaskRecord* candidate = nullptr;
    for (const TaskRecord& record : index) {
        // The room id may be stored with or without its prefix, so for the room "!a" both "!a" and
        // "room:!a" match.
        if (record.task_id != taskID ||
            (record.room_id != room && record.room_id != u"room:"_s + room))
            continue;
        if (candidate)
            return std::nullopt;
        candidate = &record;
    }
    if (!candidate)
        return std::nullopt;
    QString key = candidate->task_id;
    std::optional<QString> node;
    // An execution record stands for a node, and the board lists its main task. The key therefore
    // moves to `main_task_id`, and the node is named by the title or, without one, by the task id.
    if (candidate->task_kind == u"execution"_s) {
        if (!candidate->main_task_id)
            return std::nullopt;
        key = *candidate->main_task_id;
        node = candidate->title.value_or(taskID);
    }
    const BoardTask* found = nullptr;
    for (const BoardTask& task : tasks) {
        if (task.taskID != key || task.teamID != candidate->team_id || task.roomID != room)
            continue;
        if (found)
            return std::nullopt;
        found = &task;
    }
    if (!found)
        return std::nullopt;
    return std::pair{*found, node};
}

std::optional<ReviewReport> ReviewReport::read(const JSONObject& report) {
    const auto round = report.value(u"round"_s).number();
    // A fractional round such as 1.5 is accepted; values below 1 and non-finite ones are not.
    if (!round || !std::isfinite(*round) || *round < 1)
        return std::nullopt;
    const auto verdict = verdictLabel(content::string(report, u"verdict"_s).value_or(""));
    const JSONArray* elements = content::array(report, u"issues"_s);
    if (!verdict || !elements)
        return std::nullopt;
    QList<Issue> issues;
    QSet<QString> ids;
    for (const JSONValue& element : *elements) {
        const auto issue = readIssue(element);
        // Malformed issues are skipped without failing the report. Of several with one id the
        // first stays, which lets `repairText` select issues by id alone.
        if (!issue || ids.contains(issue->id))
            continue;
        ids.insert(issue->id);
        issues.append(*issue);
    }
    if (issues.isEmpty())
        return std::nullopt;
    return ReviewReport{*round,
                        *verdict,
                        nonEmpty(report, u"title"_s).value_or(u"审查报告"_s),
                        nonEmpty(report, u"summary"_s),
                        nonEmpty(report, u"project_id"_s),
                        issues};
}

int ReviewReport::blockers() const {
    return int(std::count_if(issues.cbegin(), issues.cend(),
                             [](const Issue& issue) { return issue.severity == u"阻断"_s; }));
}

QString ReviewReport::roundLabel() const {
    // The bound of 2^63 comes before the cast because a larger double does not fit in `qint64`. A
    // round of 2.0 prints as "2" and 1.5 as "1.5".
    const bool whole = round == std::trunc(round) && round < 0x1p63;
    const QString number = whole ? QString::number(qint64(round))
                                 : QString::number(round, 'g', QLocale::FloatingPointShortest);
    return u"第 "_s + number + u" 轮"_s;
}

std::optional<QString> ReviewReport::repairText(const QSet<QString>& selected,
                                                const QString& event) const {
    QList<Issue> picked;
    // Iterates over the report and not over `selected`, because a `QSet` has no defined order. Ids
    // unknown to the report have no effect.
    for (const Issue& issue : issues) {
        if (selected.contains(issue.id))
            picked.append(issue);
    }
    if (picked.isEmpty())
        return std::nullopt;
    // The empty last element becomes a blank line between the introduction and the issues.
    QStringList lines{u"【修复派单 · "_s + roundLabel() + u"】"_s,
                      u"请处理以下 "_s + QString::number(picked.size()) +
                          u" 个审查问题（原报告事件 "_s + event + u"）："_s,
                      QString()};
    for (qsizetype i = 0; i < picked.size(); ++i) {
        const Issue& issue = picked[i];
        // Numbers count the picked issues: choosing the first and third of a report lists them as
        // 1 and 2.
        lines.append(QString::number(i + 1) + u". ["_s + issue.severity + u"] "_s + issue.anchor);
        if (issue.repro)
            lines.append(u"   复现："_s + *issue.repro);
        if (issue.owner)
            lines.append(u"   责任节点："_s + *issue.owner);
    }
    return lines.join(u'\n');
}
