#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One option of a question on the question card.
struct QuestionOption {
    Q_GADGET
    QML_VALUE_TYPE(questionOption)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    QString id;
    //! With " · 推荐" when the agent recommends it.
    QString label;
    QString detail;

    bool operator==(const QuestionOption&) const = default;
};
