#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

//! One input of a squad's deployment form.
struct SquadFormField {
    Q_GADGET
    QML_VALUE_TYPE(squadFormField)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString prompt MEMBER prompt)
    Q_PROPERTY(QStringList options MEMBER options)
    Q_PROPERTY(int choice MEMBER choice)

public:
    //! "name", "repository" or "model".
    QString id;
    QString label;
    QString text;
    //! The placeholder.
    QString prompt;
    //! A picker's entries, the default first; empty for a text field.
    QStringList options;
    //! The picked entry's index in `options`.
    int choice = 0;

    bool operator==(const SquadFormField&) const = default;
};
