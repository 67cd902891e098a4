#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One upstream or downstream node of a node's summary.
struct NodeLink {
    Q_GADGET
    QML_VALUE_TYPE(nodeLink)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(bool link MEMBER link)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(QString tone MEMBER tone)

public:
    //! The node's task id.
    QString id;
    //! The node is in the plan and opens its page; an unknown id is plain text.
    bool link = false;
    //! The node's title, or the id when unknown.
    QString title;
    QString statusLabel;
    //! The status's colour token.
    QString tone;

    bool operator==(const NodeLink&) const = default;
};
