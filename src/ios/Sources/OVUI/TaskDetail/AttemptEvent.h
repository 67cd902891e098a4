#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One event of an attempt's sheet.
struct AttemptEvent {
    Q_GADGET
    QML_VALUE_TYPE(attemptEvent)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString actor MEMBER actor)
    Q_PROPERTY(bool hasActor MEMBER hasActor)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(bool hasNote MEMBER hasNote)

public:
    QString id;
    QString label;
    QString date;
    QString actor;
    bool hasActor = false;
    QString note;
    bool hasNote = false;

    bool operator==(const AttemptEvent&) const = default;
};
