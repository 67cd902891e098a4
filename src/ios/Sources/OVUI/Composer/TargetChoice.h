#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One running agent of the target menu "选择执行中的 Agent".
struct TargetChoice {
    Q_GADGET
    QML_VALUE_TYPE(targetChoice)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)

public:
    //! The agent's user id.
    QString id;
    QString title;

    bool operator==(const TargetChoice&) const = default;
};
