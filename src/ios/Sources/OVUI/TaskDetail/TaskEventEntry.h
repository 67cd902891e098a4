#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One event of the task's timeline with the link to its node's page or its attempt's sheet.
struct TaskEventEntry {
    Q_GADGET
    QML_VALUE_TYPE(taskEventEntry)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString actor MEMBER actor)
    Q_PROPERTY(QString note MEMBER note)
    Q_PROPERTY(QString node MEMBER node)
    Q_PROPERTY(bool hasNode MEMBER hasNode)
    Q_PROPERTY(QString link MEMBER link)
    Q_PROPERTY(QString linkText MEMBER linkText)

public:
    QString id;
    QString label;
    QString date;
    QString actor;
    QString note;
    //! The node or attempt id the event belongs to.
    QString node;
    bool hasNode = false;
    //! "node", "attempt" or empty when the id is neither.
    QString link;
    QString linkText;

    bool operator==(const TaskEventEntry&) const = default;
};
