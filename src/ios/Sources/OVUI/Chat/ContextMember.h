#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One member of the room as the context sheet lists them.
struct ContextMember {
    Q_GADGET
    QML_VALUE_TYPE(contextMember)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString role MEMBER role)

public:
    QString id;
    //! The display name, or the user id without one.
    QString name;
    QString role;

    bool operator==(const ContextMember&) const = default;
};
