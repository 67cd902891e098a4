/*
 * Turns the raw history of a main task and its nodes into one labelled timeline, newest first.
 * Each history entry with a readable time becomes an event, its label and note derived from the
 * action and the target status. Creation and completion events are added from the metadata's own
 * time values when the history shows none. The date, node, order and index stored in each event
 * then drive the final sort, so their special values matter there.
 */
#include "Tasks/TaskEvent.h"

#include "Tasks/Models.h"
#include "JSON/JSONContent.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Absence is kept apart from any stored value, and two absent members compare equal, which
// events() uses to detect an unchanged status.
std::optional<JSONValue> member(const JSONObject& object, const QString& key) {
    const auto it = object.constFind(key);
    return it == object.cend() ? std::nullopt : std::optional<JSONValue>(*it);
}

std::optional<qint64> parseTime(const QString& text) {
    // The internet form needs a zone; Qt would read a time without one as local time.
    static const QRegularExpression form(
        u"\\A\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|z|[+-]\\d{2}:\\d{2})\\z"_s);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks digits only, so a month of 13 gets past it and is refused here.
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

bool isRunning(const QString& to) {
    return to == u"in_progress"_s || to == u"in-progress"_s || to == u"running"_s;
}

// The order of the tests decides: creation, progress and attention actions win over any status, so
// a progress report that also completes a task is still labelled as progress.
QString eventLabel(const QString& action, const QString& to, bool unchanged) {
    if (action == u"create_task"_s || action == u"task_created"_s)
        return u"任务创建"_s;
    if (action == u"report_progress"_s)
        return u"汇报进度"_s;
    if (action == u"request_attention"_s)
        return u"请求协助"_s;
    // An amendment that also changes the status falls through and is labelled by its new status.
    if (unchanged && action.startsWith(u"amend:"_s))
        return u"补充任务"_s;
    if (isRunning(to))
        return unchanged ? u"更新执行状态"_s : u"开始执行"_s;
    if (to == u"prepared"_s)
        return u"准备执行"_s;
    if (to == u"submitted"_s)
        return u"提交结果"_s;
    // "blocked" and "completed" get the review wording only when a review set them; otherwise the
    // general stage label applies.
    if (to == u"blocked"_s && action == u"review_task"_s)
        return u"验收未通过 · 阻塞"_s;
    if (to == u"revision"_s)
        return u"要求返工"_s;
    if (to == u"completed"_s && action == u"review_task"_s)
        return u"验收通过"_s;
    if (TaskStage::fromStatus(to) == TaskStage::Unknown)
        return u"任务更新"_s;
    return TaskStage::label(to);
}

// Tries the entry's own note, then the cancel reason for a cancelled target, then the words in the
// action itself: "amend: add tests" gives "add tests".
std::optional<QString> eventNote(const JSONObject& entry, const JSONObject& metadata,
                                 const QString& action, const QString& to) {
    std::optional<QString> text = content::string(entry, u"note"_s);
    if ((!text || text->isEmpty()) && to == u"cancelled"_s)
        text = content::string(metadata, u"cancel_reason"_s);
    if ((!text || text->isEmpty()) && action.startsWith(u"amend:"_s))
        text = action.mid(6).trimmed();
    return text;
}

qint64 eventOrder(const JSONObject& entry, qsizetype position) {
    const auto seq = member(entry, u"seq"_s);
    const auto number = seq ? seq->number() : std::nullopt;
    // Only whole numbers from 1 up to below 2^63 are taken, so the cast cannot overflow; 2.5 or
    // NaN fails the test and falls back to the position. Position 0 gives 1, which leaves 0 free
    // for the added creation event.
    if (number && *number == std::trunc(*number) && *number >= 1 && *number < 0x1p63)
        return qint64(*number);
    return position + 1;
}

} // namespace

QString TaskEvent::id() const {
    return nodeID.value_or(QString()) + u'/' + QString::number(index);
}

std::optional<qint64> TaskEvent::readDate(const std::optional<JSONValue>& value) {
    if (!value)
        return std::nullopt;
    if (const auto number = value->number()) {
        // NaN, infinities, zero and negative numbers mean no time.
        if (!std::isfinite(*number) || *number <= 0)
            return std::nullopt;
        return qint64(*number);
    }
    const auto text = value->string();
    const auto parsed = text ? parseTime(*text) : std::nullopt;
    if (!parsed || *parsed <= 0)
        return std::nullopt;
    return parsed;
}

QList<TaskEvent> TaskEvent::events(const JSONObject& metadata, const std::optional<QString>& node) {
    QList<TaskEvent> result;
    bool created = false;
    bool completed = false;
    const JSONArray* history = content::array(metadata, u"history"_s);
    // The index is the place in the stored array, so skipped entries leave gaps rather than
    // shifting later event ids.
    for (qsizetype i = 0; history && i < history->size(); ++i) {
        const JSONObject* entry = history->at(i).object();
        if (!entry)
            continue;
        const auto when = readDate(member(*entry, u"ts"_s));
        // Skipped before the flags below are set, so an undated creation or completion entry does
        // not suppress the event made from the metadata.
        if (!when)
            continue;
        const QString action = content::string(*entry, u"action"_s).value_or(QString());
        const QString to = content::string(*entry, u"to"_s).value_or(QString());
        const bool unchanged = member(*entry, u"from"_s) == member(*entry, u"to"_s);
        const QString text = eventLabel(action, to, unchanged);
        // Compares with the label text, which covers both creation actions; the wording must stay
        // the same here and in eventLabel.
        created = created || text == u"任务创建"_s;
        completed = completed || to == u"completed"_s;
        result.append({node, *when, text, content::string(*entry, u"actor"_s),
                       eventNote(*entry, metadata, action, to), i, eventOrder(*entry, i)});
    }
    // Order 0 is below any history entry's, so at an equal time creation comes last within its
    // node.
    if (const auto when = readDate(member(metadata, u"created_at"_s)); !created && when)
        result.append({node, *when, u"任务创建"_s, std::nullopt, std::nullopt, -1, 0});
    // The largest order puts completion ahead of its node's other events of the same time.
    if (const auto when = readDate(member(metadata, u"completed_at"_s)); !completed && when)
        result.append({node, *when, u"已完成"_s, std::nullopt, std::nullopt, -2,
                       std::numeric_limits<qint64>::max()});
    return result;
}

QList<TaskEvent> TaskEvent::timeline(const JSONObject& root,
                                     const QMap<QString, JSONObject>& nodes) {
    QList<TaskEvent> result = events(root, std::nullopt);
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
        result += events(it.value(), it.key());
    // Equal dates are grouped by node id, the main task's empty id first; within a node the higher
    // order comes first, then the higher index.
    std::stable_sort(result.begin(), result.end(), [](const TaskEvent& a, const TaskEvent& b) {
        if (a.date != b.date)
            return a.date > b.date;
        const QString nodeA = a.nodeID.value_or(QString());
        const QString nodeB = b.nodeID.value_or(QString());
        if (nodeA != nodeB)
            return nodeA < nodeB;
        if (a.order != b.order)
            return a.order > b.order;
        return a.index > b.index;
    });
    return result;
}
