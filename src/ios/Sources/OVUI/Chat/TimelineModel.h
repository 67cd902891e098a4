#pragma once

#include "Chat/TimelineRow.h"
#include "Style/KeyedListModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

//! The timeline, newest row first (the list view lays it out bottom to top), changed by row id:
//! a new message is one insert at row 0, a page of history one insert at the far end, and a row
//! that stays keeps its delegate.
class TimelineModel : public KeyedListModel<TimelineRow, &TimelineRow::id> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen's view model owns its timeline.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    //! `PoolRole` is the row's `RowKind::Pool`, which the list's delegates are pooled by.
    enum Role { RowRole = Qt::UserRole + 1, RowIDRole, ChatRole, StoreRole, PoolRole };

    explicit TimelineModel(QObject* parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const QList<TimelineRow>& rows() const { return m_rows; }
    void setRows(const QList<TimelineRow>& rows);
    //! Rows newer than every row shown, newest first, as one insert at row 0.
    void insertNewest(const QList<TimelineRow>& rows);
    //! The row at `index` as derived again; a row that stays the same announces nothing.
    void replaceRow(int index, const TimelineRow& row);
    //! Every row hands its screen and store on to its bubble, so delegates need nothing else.
    void setOwner(QObject* chat, QObject* store);
    //! The position of a row id, -1 when absent.
    Q_INVOKABLE int indexOf(const QString& id) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QPointer<QObject> m_chat;
    QPointer<QObject> m_store;
};
