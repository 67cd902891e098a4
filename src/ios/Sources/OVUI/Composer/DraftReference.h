#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One team file the draft refers to, as its chip above the field shows it.
struct DraftReference {
    Q_GADGET
    QML_VALUE_TYPE(draftReference)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString removeLabel MEMBER removeLabel)

public:
    QString id;
    //! The team and the file's name.
    QString text;
    //! "预览引用 …", the chip's accessibility name.
    QString label;
    QString removeLabel;

    bool operator==(const DraftReference&) const = default;
};
