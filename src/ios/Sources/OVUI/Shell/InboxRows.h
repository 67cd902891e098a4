#pragma once

#include "Style/KeyedListModel.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! What one row of the inbox panel draws.
struct InboxRow {
    QString id;
    QString title;
    //! "at" for mentions, "bell" for every other kind.
    QString symbol;
    friend bool operator==(const InboxRow&, const InboxRow&) = default;
};

//! The inbox panel's rows, changed by row id so that rows that stay keep their delegates.
class InboxRows : public KeyedListModel<InboxRow, &InboxRow::id> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The inbox panel's view model owns its rows.")

public:
    using Row = InboxRow;
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SymbolRole, IdentifierRole };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    void setRows(const QList<Row>& rows) { applyRows(rows); }
};
