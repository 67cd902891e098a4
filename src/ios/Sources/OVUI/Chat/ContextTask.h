#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One task of the conversation in the context sheet.
struct ContextTask {
    Q_GADGET
    QML_VALUE_TYPE(contextTask)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)

public:
    QString id;
    QString title;

    bool operator==(const ContextTask&) const = default;
};
