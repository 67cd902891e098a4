/*
 * Serves timeline rows to QML through one table that pairs a role name with a reader of a row's
 * field. `roleNames` and `data` both number the roles by position in that table, so the two agree
 * without a separate enum. One extra role just past the table's end carries the owning view model,
 * which is the same for each row.
 */
#include "Runs/ProcessRowModel.h"

#include <functional>

namespace {

using Field = std::function<QVariant(const ProcessRow&)>;

// T is deduced from the member pointer, so a bool reaches QML as a bool and a list as a list.
// `fromValue` copies, so a delegate holds no reference into the row.
template <class T> Field field(T ProcessRow::*member) {
    return [member](const ProcessRow& row) { return QVariant::fromValue(row.*member); };
}

// Position is the role: "rowKey" is Qt::UserRole + 0, "group" is Qt::UserRole + 1. The table is
// built on the first call and then shared.
const QList<std::pair<QByteArray, Field>>& fields() {
    static const QList<std::pair<QByteArray, Field>> table{
        {"rowKey", field(&ProcessRow::key)},
        {"group", field(&ProcessRow::group)},
        {"rowHeight", field(&ProcessRow::height)},
        {"expanded", field(&ProcessRow::expanded)},
        {"name", field(&ProcessRow::name)},
        {"task", field(&ProcessRow::task)},
        {"status", field(&ProcessRow::status)},
        {"statusColor", field(&ProcessRow::statusColor)},
        {"portrait", field(&ProcessRow::portrait)},
        {"stepID", field(&ProcessRow::stepID)},
        {"nested", field(&ProcessRow::nested)},
        {"thinking", field(&ProcessRow::thinking)},
        {"failed", field(&ProcessRow::failed)},
        {"spinner", field(&ProcessRow::spinner)},
        {"stateSymbol", field(&ProcessRow::stateSymbol)},
        {"stateColor", field(&ProcessRow::stateColor)},
        {"narrationTitle", field(&ProcessRow::narrationTitle)},
        {"narrationElapsed", field(&ProcessRow::narrationElapsed)},
        {"narrationDetail", field(&ProcessRow::narrationDetail)},
        {"narrationLineTop", field(&ProcessRow::narrationLineTop)},
        {"elapsed", field(&ProcessRow::elapsed)},
        {"elapsedDetail", field(&ProcessRow::elapsedDetail)},
        {"elapsedSpacer", field(&ProcessRow::elapsedSpacer)},
        {"symbol", field(&ProcessRow::symbol)},
        {"wand", field(&ProcessRow::wand)},
        {"title", field(&ProcessRow::title)},
        {"titleLines", field(&ProcessRow::titleLines)},
        {"mutedTitle", field(&ProcessRow::mutedTitle)},
        {"lineTop", field(&ProcessRow::lineTop)},
        {"lineBottom", field(&ProcessRow::lineBottom)},
        {"detailsLine", field(&ProcessRow::detailsLine)},
        {"match", field(&ProcessRow::match)},
        {"accessibleID", field(&ProcessRow::accessibleID)},
        {"accessibleName", field(&ProcessRow::accessibleName)},
        {"sheetTitle", field(&ProcessRow::sheetTitle)},
        {"details", field(&ProcessRow::details)},
    };
    return table;
}

} // namespace

QVariant ProcessRowModel::data(const QModelIndex& index, int role) const {
    const int at = role - Qt::UserRole;
    // A built-in role such as Qt::DisplayRole (0) gives a negative offset and ends here with an
    // empty value. An offset equal to the size passes, since it is the owner's role.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || at < 0 || at > fields().size())
        return {};
    if (at == fields().size())
        return QVariant::fromValue(m_owner);
    return fields().at(at).second(m_rows.at(index.row()));
}

QHash<int, QByteArray> ProcessRowModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int at = 0; at < fields().size(); ++at)
        names.insert(Qt::UserRole + at, fields().at(at).first);
    // Must stay one past the table, the offset at which `data` answers with the owner.
    names.insert(Qt::UserRole + int(fields().size()), "view");
    return names;
}
