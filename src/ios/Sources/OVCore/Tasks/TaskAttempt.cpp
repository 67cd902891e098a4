/*
 * Recovers the rejected executions that current tasks have replaced, and checks separately fetched
 * metadata against such an attempt. The history is found by following "revision_of" links from the
 * current tasks through the "task_attempts" object, turning each record into an attempt only if it
 * passes strict checks. The later comparison demands agreement on identity, state and review, so
 * metadata of another attempt or another board task is refused.
 */
#include "Tasks/TaskAttempt.h"

#include "Tasks/SquadCatalog.h"
#include "JSON/JSONContent.h"

using namespace Qt::StringLiterals;

namespace {

// Folds a missing string into an empty one, so callers need not tell the two apart.
QString text(const JSONObject& object, const QString& key) {
    return content::string(object, key).value_or(QString());
}

bool hasText(const JSONObject& object, const QString& key) {
    return !text(object, key).isEmpty();
}

//! The attempt a record stands for; none when it is not a rejected execution of that id.
std::optional<TaskAttempt> attempt(const QString& id, const JSONObject& record) {
    // The id must start with an ASCII letter or digit and may go on with those, dots, underscores
    // and hyphens; an empty id or one with a slash is refused.
    if (!SquadCatalog::matches(id, u"[a-zA-Z0-9][a-zA-Z0-9._-]*"_s))
        return std::nullopt;
    // The key the record is stored under must agree with the id inside it. An absent value never
    // equals a string, so missing keys fail as well.
    if (content::string(record, u"task_id"_s) != id ||
        content::string(record, u"task_kind"_s) != u"execution"_s)
        return std::nullopt;
    const QString status = text(record, u"status"_s);
    if (status != u"blocked"_s && status != u"revision"_s)
        return std::nullopt;
    // These three are compared by matches() later, so an attempt without them is not listed. The
    // two links at the end of the record may be empty.
    if (!hasText(record, u"assigned_to"_s) || !hasText(record, u"submission_id"_s) ||
        !hasText(record, u"review_id"_s))
        return std::nullopt;
    return TaskAttempt{id,
                       content::string(record, u"title"_s).value_or(u"历史执行"_s),
                       text(record, u"assigned_to"_s),
                       status,
                       text(record, u"submission_id"_s),
                       text(record, u"review_id"_s),
                       text(record, u"revision_of"_s),
                       text(record, u"parent_task_id"_s)};
}

} // namespace

QList<TaskAttempt> TaskAttempt::history(const JSONObject& root, const QSet<QString>& current) {
    const JSONArray* tasks = content::array(root, u"tasks"_s);
    const JSONObject* attempts = content::object(root, u"task_attempts"_s);
    if (!tasks || !attempts)
        return {};
    // Starting with the current ids and the id of every listed task keeps a record that is still a
    // task of its own from also appearing as a past attempt.
    QSet<QString> seen = current;
    for (const JSONValue& element : *tasks) {
        if (const JSONObject* record = element.object())
            if (const auto id = content::string(*record, u"task_id"_s))
                seen.insert(*id);
    }
    QList<TaskAttempt> result;
    for (const JSONValue& element : *tasks) {
        const JSONObject* record = element.object();
        const auto id = record ? content::string(*record, u"task_id"_s) : std::nullopt;
        if (!id || !current.contains(*id))
            continue;
        QString candidate = text(*record, u"revision_of"_s);
        // If t3 redid t2 and t2 redid t1, a current t3 yields t2, then t1. The walk ends where the
        // attempts hold no record for the link.
        while (const JSONObject* earlier = content::object(*attempts, candidate)) {
            if (seen.contains(candidate))
                break;
            // Marked before validation, so an id is examined at most once. This ends circular
            // links and stops a second chain where it joins one already walked.
            seen.insert(candidate);
            const auto found = attempt(candidate, *earlier);
            // A record that fails the checks ends its chain; older attempts behind it are not
            // reached.
            if (!found)
                break;
            result.append(*found);
            candidate = found->previous;
        }
    }
    return result;
}

bool TaskAttempt::matches(const JSONObject& metadata, const BoardTask& task) const {
    const auto string = [&metadata](const QString& key) { return content::string(metadata, key); };
    if (string(u"task_id"_s) != id || string(u"task_kind"_s) != u"execution"_s ||
        string(u"main_task_id"_s) != task.taskID)
        return false;
    // A parent is optional on both sides, but one that is given, in the attempt or in the
    // metadata, must be the main task.
    if (!parent.isEmpty() && parent != task.taskID)
        return false;
    if (const auto parentTask = string(u"parent_task_id"_s);
        parentTask && *parentTask != task.taskID)
        return false;
    // Absent project and revision values count as empty, the same folding used when the attempt
    // was built.
    if (string(u"team_id"_s) != task.teamID ||
        string(u"project_id"_s).value_or(QString()) != task.projectID ||
        string(u"revision_of"_s).value_or(QString()) != previous)
        return false;
    if (string(u"status"_s) != status || string(u"assigned_to"_s) != assignee ||
        string(u"submission_id"_s) != submission)
        return false;
    // The review must belong to this very submission; a failing verdict on another one does not
    // count.
    const JSONObject* verdict = content::object(metadata, u"review"_s);
    return verdict && content::string(*verdict, u"submission_id"_s) == submission &&
           content::string(*verdict, u"review_id"_s) == review &&
           content::string(*verdict, u"verdict"_s) == u"fail"_s;
}
