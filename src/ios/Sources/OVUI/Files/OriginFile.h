#pragma once

#include "Files/BrowserFile.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! A file of a list with the line that says where it comes from.
struct OriginFile {
    Q_GADGET
    QML_VALUE_TYPE(originFile)
    Q_PROPERTY(BrowserFile file MEMBER file)
    Q_PROPERTY(QString origin MEMBER origin)

public:
    BrowserFile file;
    //! The sender and when, or the node that made it; empty where it goes without saying.
    QString origin;

    bool operator==(const OriginFile&) const = default;
};
