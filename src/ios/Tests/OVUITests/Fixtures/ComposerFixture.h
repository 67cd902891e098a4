#pragma once

#include "Store/AppStore.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

//! What the composer's Quick tests read back from a store: the messages as they came back from
//! the server, and the draft of a composer.
class ComposerFixture : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    //! The content (JSON text) of the newest message of `sender` whose body contains `body`;
    //! empty when there is none.
    Q_INVOKABLE QString content(AppStore* store, const QString& room, const QString& sender,
                                const QString& body) const;
    //! The event id of that message.
    Q_INVOKABLE QString eventID(AppStore* store, const QString& room, const QString& sender,
                                const QString& body) const;
    //! How many messages wait in the room's queue.
    Q_INVOKABLE int queued(AppStore* store, const QString& room) const;
    //! The room's running executions.
    Q_INVOKABLE int running(AppStore* store, const QString& room) const;
};
