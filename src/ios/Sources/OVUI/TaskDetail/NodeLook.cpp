/*
 * Turns a node's status word, assignee and earlier attempts into the colours, symbols, names and
 * rows that are drawn for it. The card's accent and symbol both go through the one word match in
 * look, so they group a status alike. Tones and labels come from the board's and the stage's own
 * mappings instead, so a status word added to look does not reach them. Nothing here keeps state.
 */
#include "TaskDetail/NodeLook.h"

#include "Board/TaskBoardViewModel.h"

using namespace Qt::StringLiterals;

namespace NodeLook {

namespace {

enum class Look { Done, Running, Revision, Failed, Waiting };

// The match is exact and case-sensitive: "Done", an empty status or an unknown word falls through
// to Waiting.
Look look(const QString& status) {
    if (status == u"completed"_s || status == u"success"_s || status == u"done"_s)
        return Look::Done;
    if (status == u"in_progress"_s || status == u"in-progress"_s || status == u"active"_s ||
        status == u"running"_s)
        return Look::Running;
    if (status == u"revision"_s)
        return Look::Revision;
    if (status == u"blocked"_s || status == u"failed"_s || status == u"error"_s)
        return Look::Failed;
    return Look::Waiting;
}

} // namespace

QString stageTone(const QString& status) {
    return TaskBoardViewModel::statusColor(status);
}

QColor accent(const QString& status) {
    switch (look(status)) {
    case Look::Done:
        return QColor(7, 193, 96);
    case Look::Running:
        return QColor(244, 189, 43);
    // Revision and Failed share this colour, so on a card only the symbol tells them apart.
    case Look::Revision:
    case Look::Failed:
        return QColor(238, 125, 137);
    case Look::Waiting:
        break;
    }
    return QColor(148, 163, 184);
}

QString symbol(const QString& status) {
    switch (look(status)) {
    case Look::Done:
        return u"checkmark.circle"_s;
    case Look::Running:
        return u"arrow.clockwise"_s;
    case Look::Revision:
        return u"arrow.counterclockwise"_s;
    case Look::Failed:
        return u"exclamationmark.circle"_s;
    case Look::Waiting:
        break;
    }
    return u"clock"_s;
}

const Assistant* agent(const QString& assignee, const QList<Assistant>& agents) {
    if (assignee.isEmpty())
        return nullptr;
    for (const Assistant& candidate : agents)
        if (candidate.matrixUserID == assignee || candidate.name == assignee)
            return &candidate;
    return nullptr;
}

QString shownName(const QString& assignee, const QList<Assistant>& agents) {
    if (const Assistant* found = agent(assignee, agents))
        return found->name;
    // At most two parts around the first ":", empty ones dropped.
    const qsizetype colon = assignee.indexOf(u':');
    // "@lead:host" is cut to "@lead" and ends as "lead"; ":host" has nothing before the colon, so
    // "host" is used.
    QString first = colon < 0 ? assignee : assignee.left(colon);
    if (first.isEmpty() && colon >= 0)
        first = assignee.mid(colon + 1);
    while (first.startsWith(u'@'))
        first.remove(0, 1);
    while (first.endsWith(u'@'))
        first.chop(1);
    return first;
}

QList<AttemptRow> attemptRows(const QList<TaskAttempt>& attempts) {
    QList<AttemptRow> rows;
    // The line shows only the first 13 characters of the attempt's id; the row's own id stays
    // whole.
    for (const TaskAttempt& attempt : attempts)
        rows.append({.id = attempt.id,
                     .title = attempt.title,
                     .line = attempt.assignee + u" · "_s + attempt.id.left(13),
                     .statusLabel = TaskStage::label(attempt.status),
                     .tone = stageTone(attempt.status)});
    return rows;
}

} // namespace NodeLook
