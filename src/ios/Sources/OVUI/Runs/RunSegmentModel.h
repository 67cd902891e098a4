#pragma once

#include "Style/KeyedListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

//! One piece of a run message as the run view draws it.
struct RunSegmentRow {
    QString key;
    //! process, text, review, messageText, stopped, notice, question, questionState or plain.
    QString kind;
    int segment = 0;
    QString text;
    QString title;
    QString sender;
    bool streaming = false;

    bool operator==(const RunSegmentRow&) const = default;
};

//! The pieces of a run message, changed by key so that a growing run keeps its views.
class RunSegmentModel : public KeyedListModel<RunSegmentRow, &RunSegmentRow::key> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A run view model owns its segments.")

public:
    enum Role { Key = Qt::UserRole, Kind, Segment, Text, Title, Sender, Streaming, Run };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<RunSegmentRow> rows) { applyRows(std::move(rows)); }
    //! The run view model, handed to every piece as its "run" role.
    void setOwner(QObject* owner) { m_owner = owner; }
    const QList<RunSegmentRow>& rows() const { return m_rows; }

private:
    QObject* m_owner = nullptr;
};
