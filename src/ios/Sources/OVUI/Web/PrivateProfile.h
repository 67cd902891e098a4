#pragma once

#include <QQuickWebEngineProfile>
#include <QtQml/qqmlregistration.h>

//! The profile of every web view: off the record, its cache in memory, no cookie kept, so that
//! nothing a page leaves stays on the device.
class PrivateProfile : public QQuickWebEngineProfile {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PrivateProfile(QObject* parent = nullptr);
};
