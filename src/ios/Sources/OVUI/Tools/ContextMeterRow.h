#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One agent's line of the context meter's panel: its usage and the action cell.
struct ContextMeterRow {
    Q_GADGET
    QML_VALUE_TYPE(contextMeterRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString statusColor MEMBER statusColor)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(QColor tint MEMBER tint)
    Q_PROPERTY(bool tinted MEMBER tinted)
    Q_PROPERTY(QString actionKind MEMBER actionKind)
    Q_PROPERTY(QString actionText MEMBER actionText)
    Q_PROPERTY(QString actionTooltip MEMBER actionTooltip)
    Q_PROPERTY(QString actionAccessible MEMBER actionAccessible)
    Q_PROPERTY(QString actionTap MEMBER actionTap)

public:
    //! The agent's user id.
    QString id;
    QString name;
    QString summary;
    QString status;
    //! The status's colour token.
    QString statusColor;
    //! The used share of the window; -1 when unknown.
    double fraction = -1;
    //! The usage band's colour, set when `tinted`.
    QColor tint;
    bool tinted = false;
    //! "button", "progress", "label", "optimize" or "none".
    QString actionKind;
    QString actionText;
    QString actionTooltip;
    QString actionAccessible;
    //! What a tap sends: "retry", "cancel", "optimize" or empty.
    QString actionTap;

    bool operator==(const ContextMeterRow&) const = default;
};
