#pragma once

#include "Messages/QuestionOption.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One question of the question card with its options.
struct AskedQuestion {
    Q_GADGET
    QML_VALUE_TYPE(askedQuestion)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(QList<QuestionOption> options MEMBER options)

public:
    QString id;
    QString text;
    //! Whether one or several options may be chosen; empty without options.
    QString hint;
    QList<QuestionOption> options;

    bool operator==(const AskedQuestion&) const = default;
};
