#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! The inbox panel's rows, changed by row id (inserts, removes, moves, changed data) so that
//! rows that stay keep their delegates.
class InboxRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The inbox panel's view model owns its rows.")

public:
    //! What one row draws.
    struct Row {
        QString id;
        QString title;
        //! "at" for mentions, "bell" for every other kind.
        QString symbol;
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SymbolRole, IdentifierRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    //! Applies the difference to `rows`; ids are unique within one list.
    void setRows(const QList<Row>& rows);

private:
    QList<Row> m_rows;
};
