#pragma once

#include "Chat/TimelineRow.h"
#include "Style/KeyedListModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

//! The timeline, newest row first (the list view lays it out bottom to top), changed by row id:
//! a new message is one insert at row 0, a page of history one insert at the far end, and a row
//! that stays keeps its delegate. A list that opens far from its newest row holds the newer
//! rows back until it has settled there, so that it lays out nothing at its newest end.
class TimelineModel : public KeyedListModel<TimelineRow, &TimelineRow::id> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen's view model owns its timeline.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    //! `PoolRole` is the row's `RowKind::Pool`, which the list's delegates are pooled by.
    enum Role { RowRole = Qt::UserRole + 1, RowIDRole, ChatRole, StoreRole, PoolRole };

    explicit TimelineModel(QObject* parent = nullptr);

    //! Every row, those held back included.
    int count() const { return int(m_held.size() + m_rows.size()); }
    QList<TimelineRow> rows() const { return m_held.isEmpty() ? m_rows : m_held + m_rows; }
    //! While rows are held back, they stay held: the first row shown keeps its place.
    void setRows(const QList<TimelineRow>& rows);
    //! The first rows of an empty list, of which the list shows those from `first` on; the newer
    //! ones are held back until `showHeld`.
    void openAt(const QList<TimelineRow>& rows, int first);
    //! The rows held back join the list as one insert at row 0.
    void showHeld();
    bool holding() const { return !m_held.isEmpty(); }
    //! Rows newer than every row, newest first: one insert at row 0, or held with the others.
    void insertNewest(const QList<TimelineRow>& rows);
    //! The row at `index` of `rows()` as derived again; a row that stays the same announces
    //! nothing.
    void replaceRow(int index, const TimelineRow& row);
    //! Every row hands its screen and store on to its bubble, so delegates need nothing else.
    void setOwner(QObject* chat, QObject* store);
    //! The position of a row id in the list, -1 when absent or held back.
    Q_INVOKABLE int indexOf(const QString& id) const;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    //! The newest rows, newest first, that the list does not show yet.
    QList<TimelineRow> m_held;
    QPointer<QObject> m_chat;
    QPointer<QObject> m_store;
};
