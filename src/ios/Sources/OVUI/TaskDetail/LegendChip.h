#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One status of the topology's legend.
struct LegendChip {
    Q_GADGET
    QML_VALUE_TYPE(legendChip)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString tone MEMBER tone)
    Q_PROPERTY(QString status MEMBER status)

public:
    QString label;
    //! The status's colour token.
    QString tone;
    //! The status word.
    QString status;

    bool operator==(const LegendChip&) const = default;
};
