#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One member the mention picker offers.
struct MentionCandidate {
    Q_GADGET
    QML_VALUE_TYPE(mentionCandidate)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString token MEMBER token)
    Q_PROPERTY(QString label MEMBER label)

public:
    QString id;
    //! "@" and the name.
    QString name;
    //! The token the mention writes; empty when it repeats the name.
    QString token;
    QString label;

    bool operator==(const MentionCandidate&) const = default;
};
