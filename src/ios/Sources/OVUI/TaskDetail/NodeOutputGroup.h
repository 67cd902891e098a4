#pragma once

#include "Files/OriginFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! One node's files on the outputs tab, or the line saying they could not be read.
struct NodeOutputGroup {
    Q_GADGET
    QML_VALUE_TYPE(nodeOutputGroup)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool heading MEMBER heading)
    Q_PROPERTY(QString error MEMBER error)
    Q_PROPERTY(QList<OriginFile> files MEMBER files)

public:
    QString id;
    QString title;
    //! The title stands above the files: some were read and no one node is chosen.
    bool heading = false;
    //! Empty unless the node's files failed to load.
    QString error;
    QList<OriginFile> files;

    bool operator==(const NodeOutputGroup&) const = default;
};
