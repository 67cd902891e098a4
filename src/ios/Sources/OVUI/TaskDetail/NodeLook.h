#pragma once

#include "TaskDetail/AttemptRow.h"
#include "Tasks/Models.h"
#include "Tasks/TaskAttempt.h"

#include <QColor>
#include <QList>
#include <QString>

//! How a node's status and assignee are drawn on its topology card and in its lists.
namespace NodeLook {

//! The colour token of a status's stage.
QString stageTone(const QString& status);
//! The card's accent colour, matched on the exact status word.
QColor accent(const QString& status);
//! The card's status symbol, matched on the exact status word.
QString symbol(const QString& status);
//! The first agent whose Matrix user id or name is the (non-empty) assignee.
const Assistant* agent(const QString& assignee, const QList<Assistant>& agents);
//! The assignee's name: the agent's own name when an agent matches its id or name, else the
//! text before ":" without its "@"s.
QString shownName(const QString& assignee, const QList<Assistant>& agents);

//! The rows of earlier attempts.
QList<AttemptRow> attemptRows(const QList<TaskAttempt>& attempts);

} // namespace NodeLook
