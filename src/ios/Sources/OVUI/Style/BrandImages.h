#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! The brand marks and the sign-in backdrop, looked up by name.
class BrandImages : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Brand)
    QML_SINGLETON

public:
    using QObject::QObject;

    //! "OrvantaBrand", "OrvantaLoginBrand" or "WorkspaceNight"; empty when the file is missing,
    //! so that the view leaves the image out.
    Q_INVOKABLE static QString image(const QString& name);
};
