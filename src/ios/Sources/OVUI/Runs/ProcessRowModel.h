#pragma once

#include "Runs/ProcessRows.h"
#include "Style/KeyedListModel.h"

#include <QtQml/qqmlregistration.h>

//! The rows of an open process timeline, changed by row key so that open rows keep their
//! delegates.
class ProcessRowModel : public KeyedListModel<ProcessRow, &ProcessRow::key> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A process view model owns its rows.")

public:
    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<ProcessRow> rows) { applyRows(std::move(rows)); }
    //! The timeline's view model, handed to every row as its "view" role.
    void setOwner(QObject* owner) { m_owner = owner; }
    const QList<ProcessRow>& rows() const { return m_rows; }

private:
    QObject* m_owner = nullptr;
};
