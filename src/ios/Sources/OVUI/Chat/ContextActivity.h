#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One of the conversation's latest rows in the context sheet's activity.
struct ContextActivity {
    Q_GADGET
    QML_VALUE_TYPE(contextActivity)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString summary MEMBER summary)

public:
    //! The timeline row's id.
    QString id;
    //! The sender's name.
    QString name;
    QString time;
    //! The message's list summary, or a run's status and action.
    QString summary;

    bool operator==(const ContextActivity&) const = default;
};
