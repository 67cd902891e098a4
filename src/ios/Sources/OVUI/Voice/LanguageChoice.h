#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One language of the microphone button's long-press menu.
struct LanguageChoice {
    Q_GADGET
    QML_VALUE_TYPE(languageChoice)
    Q_PROPERTY(QString raw MEMBER raw)
    Q_PROPERTY(bool checked MEMBER checked)

public:
    //! The language's raw value, shown as is.
    QString raw;
    //! The stored language.
    bool checked = false;

    bool operator==(const LanguageChoice&) const = default;
};
