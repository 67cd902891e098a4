#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One node the outputs' scope menu offers.
struct NodeSource {
    Q_GADGET
    QML_VALUE_TYPE(nodeSource)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)

public:
    QString id;
    QString title;

    bool operator==(const NodeSource&) const = default;
};
