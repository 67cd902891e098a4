#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One issue of a review report, as its tickable row shows it.
struct ReviewIssue {
    Q_GADGET
    QML_VALUE_TYPE(reviewIssue)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString line MEMBER line)
    Q_PROPERTY(QString repro MEMBER repro)
    Q_PROPERTY(QString owner MEMBER owner)
    Q_PROPERTY(bool picked MEMBER picked)
    Q_PROPERTY(bool writable MEMBER writable)

public:
    QString id;
    //! The severity and the anchor.
    QString line;
    QString repro;
    QString owner;
    //! Ticked for the repair draft.
    bool picked = false;
    //! The person may tick it and add to the draft.
    bool writable = false;

    bool operator==(const ReviewIssue&) const = default;
};
