#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One message the room search found, as its result row draws it.
struct RoomSearchHit {
    Q_GADGET
    QML_VALUE_TYPE(roomSearchHit)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString date MEMBER date)
    Q_PROPERTY(QString exitLabel MEMBER exitLabel)
    Q_PROPERTY(bool exitFailed MEMBER exitFailed)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(QString before MEMBER before)
    Q_PROPERTY(QString match MEMBER match)
    Q_PROPERTY(QString after MEMBER after)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)
    Q_PROPERTY(QString accessibleValue MEMBER accessibleValue)
    Q_PROPERTY(QString identifier MEMBER identifier)

public:
    //! The message's event id.
    QString id;
    //! The sender's name.
    QString name;
    QString date;
    //! A matching step's exit, "失败 · …" when it failed; empty without a step.
    QString exitLabel;
    bool exitFailed = false;
    //! A matching step's command or target.
    QString hint;
    //! The excerpt around the match.
    QString before;
    QString match;
    QString after;
    QString accessibleName;
    QString accessibleValue;
    //! The row's objectName: "search.local." or "search.remote." and the event id.
    QString identifier;

    bool operator==(const RoomSearchHit&) const = default;
};
