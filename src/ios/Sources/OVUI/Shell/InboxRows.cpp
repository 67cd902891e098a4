/*
 * Answers QML's role lookups from the fields of an inbox row, except for the identifier, which is
 * put together on each call.
 */
#include "Shell/InboxRows.h"

QVariant InboxRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.id;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case SymbolRole:
        return row.symbol;
    case IdentifierRole:
        // A row with the id "a1" gives "inbox.a1".
        return QStringLiteral("inbox.") + row.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> InboxRows::roleNames() const {
    // Exposed as "rowID" because id is a reserved attribute in QML.
    return {{IdRole, "rowID"},
            {TitleRole, "title"},
            {SymbolRole, "symbol"},
            {IdentifierRole, "identifier"}};
}
