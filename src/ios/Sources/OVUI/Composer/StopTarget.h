#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One execution the stop button or the several-targets stop menu stops.
struct StopTarget {
    Q_GADGET
    QML_VALUE_TYPE(stopTarget)
    Q_PROPERTY(QString agent MEMBER agent)
    Q_PROPERTY(QString run MEMBER run)
    Q_PROPERTY(QString title MEMBER title)

public:
    QString agent;
    QString run;
    QString title;

    bool operator==(const StopTarget&) const = default;
};
