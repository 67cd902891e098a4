#pragma once

#include "JSON/JSONValue.h"

#include <QList>
#include <QString>

//! One row of a run's process timeline: a plain step, or one sub-agent with all its steps.
struct SubagentGroup {
    //! "step-" + step index, or "child-" + the sub-agent's key.
    QString id;
    QList<int> indices;
    QString name;
    QString task;
    QString status;
    //! 0 for a plain step, else which of six sub-agent portraits (1 to 6).
    int avatar = 0;

    bool operator==(const SubagentGroup&) const = default;

    //! The rows of the steps' data in timeline order, in order of first appearance.
    static QList<SubagentGroup> rows(const QList<JSONObject>& steps);
    //! The process header line: steps, tool calls and sub-agents.
    static QString counts(const QList<SubagentGroup>& rows, int steps, int tools, bool live);
};
