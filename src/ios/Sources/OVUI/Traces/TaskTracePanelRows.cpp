/*
 * Serves the trace panel's rows to QML as one flat list, where run labels, trace headings, steps
 * and raw groups share a struct and a view tells them apart by the kind text. The lookup by role
 * and the table of role names have to agree, since delegates bind to the names and Qt turns them
 * into the enum values.
 */
#include "Traces/TaskTracePanelRows.h"

using namespace Qt::StringLiterals;

QVariant TracePanelRows::data(const QModelIndex& index, int role) const {
    // Gives an empty variant for an index out of range or with a parent, so the `at` below stays
    // in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TracePanelRow& row = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        switch (row.kind) {
        case TracePanelRow::Kind::Run:
            return u"run"_s;
        case TracePanelRow::Kind::Trace:
            return u"trace"_s;
        case TracePanelRow::Kind::Step:
            return u"step"_s;
        case TracePanelRow::Kind::Raw:
            return u"raw"_s;
        }
        return {};
    case KeyRole:
        return row.key;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case DetailRole:
        return row.detail;
    case NoteRole:
        return row.note;
    case ExpandedRole:
        return row.expanded;
    case SymbolRole:
        return row.symbol;
    case SymbolLabelRole:
        return row.symbolLabel;
    case ToneRole:
        return row.tone;
    case StatusRole:
        return row.status;
    case IndentRole:
        return row.indent;
    case BarStartRole:
        return row.barStart;
    case BarEndRole:
        return row.barEnd;
    case BarToneRole:
        return row.barTone;
    default:
        return {};
    }
}

QHash<int, QByteArray> TracePanelRows::roleNames() const {
    // The key goes out as `rowKey`, and Qt::DisplayRole gets no name, so QML reads the title as
    // `title`.
    return {{KindRole, "kind"},         {KeyRole, "rowKey"},    {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {DetailRole, "detail"}, {NoteRole, "note"},
            {ExpandedRole, "expanded"}, {SymbolRole, "symbol"}, {SymbolLabelRole, "symbolLabel"},
            {ToneRole, "tone"},         {StatusRole, "status"}, {IndentRole, "indent"},
            {BarStartRole, "barStart"}, {BarEndRole, "barEnd"}, {BarToneRole, "barTone"}};
}
