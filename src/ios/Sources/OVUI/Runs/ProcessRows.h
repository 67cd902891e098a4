#pragma once

#include "Room/RunProcess.h"
#include "Runs/RunVocabulary.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

//! One drawn line of an open process timeline: a sub-agent group's header or a step row, with
//! everything the row shows already chosen.
struct ProcessRow {
    QString key;
    bool group = false;
    int height = 26;
    bool expanded = false;

    // Sub-agent group header.
    QString name;
    QString task;
    QString status;
    QString statusColor = QStringLiteral("muted");
    QString portrait;

    // Step row.
    QString stepID;
    bool nested = false;
    bool thinking = false;
    bool failed = false;
    bool spinner = false;
    QString stateSymbol;
    QString stateColor = QStringLiteral("muted");
    QString narrationID;
    QString narrationTitle;
    QString narrationElapsed;
    bool narrationLineTop = false;
    QString elapsed;
    //! Keeps an empty time column so titles line up with timed rows.
    bool elapsedSpacer = false;
    QString symbol;
    bool wand = false;
    QString title;
    //! 0: no limit.
    int titleLines = 1;
    bool mutedTitle = false;
    bool lineTop = false;
    bool lineBottom = false;
    bool detailsLine = false;
    bool match = false;
    QString accessibleID;
    QString accessibleName;
    QString sheetTitle;
    //! The children of the open row's details, each a map with its "kind".
    QVariantList details;

    bool operator==(const ProcessRow&) const = default;
};

//! What the rows of one timeline are laid out from.
struct ProcessRowInputs {
    bool ended = false;
    bool accessibilitySize = false;
    std::optional<QString> searchSummary;
    //! Whether a sub-agent group or a step row is open, by group or step id.
    std::function<bool(const QString&)> groupOpen;
    std::function<bool(const QString&)> rowOpen;
};

//! The rows of an open timeline: groups in order, each header followed, while it is open (or
//! always for a step of its own), by its step rows.
QList<ProcessRow> processRows(const RunProcess& process, const ProcessRowInputs& inputs);

//! The details of an open tool row: narration, status, result, raw name, note and the four
//! value sections.
QVariantList toolDetails(const RunProcess::Step& step,
                         const std::optional<RunProcess::Step>& narration);

//! The state mark of a step row: symbol, title and colour token.
struct StepState {
    QString symbol;
    QString title;
    QString color;
    bool operator==(const StepState&) const = default;
};
StepState stepState(const RunProcess::Step& step, bool ended);

//! What the room search's target opens: the timeline holding the step, the named group around
//! it, and for a thinking step its row (so that its whole summary shows).
struct SearchReveal {
    bool timeline = false;
    std::optional<QString> group;
    bool thinking = false;
};
SearchReveal searchReveal(const RunProcess& process, const QString& step);
