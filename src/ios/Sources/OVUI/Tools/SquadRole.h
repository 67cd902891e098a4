#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One agent a squad deploys, as the form lists it.
struct SquadRole {
    Q_GADGET
    QML_VALUE_TYPE(squadRole)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString line MEMBER line)

public:
    QString title;
    //! The agent's id under the squad's name, and its skill.
    QString line;

    bool operator==(const SquadRole&) const = default;
};
