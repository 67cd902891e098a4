#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One node of the task's plain node list.
struct NodeListRow {
    Q_GADGET
    QML_VALUE_TYPE(nodeListRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(bool hairline MEMBER hairline)

public:
    QString id;
    QString title;
    QString statusLabel;
    //! The status's colour token.
    QString tone;
    //! A line under the row: every row but the last.
    bool hairline = false;

    bool operator==(const NodeListRow&) const = default;
};
