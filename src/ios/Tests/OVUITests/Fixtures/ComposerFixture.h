#pragma once

#include "Store/AppStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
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
    //! Whether the store holds the room yet.
    Q_INVOKABLE bool holds(AppStore* store, const QString& room) const;
    //! The path becomes that room's route, as a tap on its row makes it.
    Q_INVOKABLE void open(AppStore* store, const QString& room, const QString& name) const;
    //! The id of the newest version of that message: its own id until an edit replaced it.
    Q_INVOKABLE QString latestID(AppStore* store, const QString& room, const QString& sender,
                                 const QString& body) const;
    //! Writes a draft under `key` from a map: "text", "attachment" (a file name, with "bytes"),
    //! "upload" (percent), "failed" with "error", "reply" (an event id).
    Q_INVOKABLE void setDraft(AppStore* store, const QString& key, const QVariantMap& fields) const;
    //! Messages waiting behind `agent`'s run "r1"; the first `failed` of them failed.
    Q_INVOKABLE void setQueue(AppStore* store, const QString& room, const QString& agent,
                              const QStringList& texts, int failed) const;
    //! How many messages wait in the room's queue.
    Q_INVOKABLE int queued(AppStore* store, const QString& room) const;
    //! The room's running executions.
    Q_INVOKABLE int running(AppStore* store, const QString& room) const;
};
