#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One room action the task bar offers, as its button or menu entry.
struct RoomActionEntry {
    Q_GADGET
    QML_VALUE_TYPE(roomActionEntry)
    //! A `RoomAction`, as its number: compiled bindings misread enum members of a value type.
    Q_PROPERTY(int action MEMBER action)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(bool destructive MEMBER destructive)

public:
    int action = 0;
    QString label;
    QString symbol;
    bool destructive = false;

    bool operator==(const RoomActionEntry&) const = default;
};
