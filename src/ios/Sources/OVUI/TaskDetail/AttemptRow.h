#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One earlier attempt of a node, as the attempt lists show it.
struct AttemptRow {
    Q_GADGET
    QML_VALUE_TYPE(attemptRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString line MEMBER line)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(QString tone MEMBER tone)

public:
    QString id;
    QString title;
    //! The assignee and the start of the id.
    QString line;
    QString statusLabel;
    //! The status's colour token.
    QString tone;

    bool operator==(const AttemptRow&) const = default;
};
