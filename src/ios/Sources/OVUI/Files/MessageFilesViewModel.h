/*
 * Declares a QML view model that turns a store, a room id and a message id into a list of files.
 * The three writable properties are its input, the list is derived from them, and one signal
 * serves as the notification for all four.
 */
#pragma once

#include "Files/BrowserFile.h"
#include "Store/StoreSignals.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppStore;

//! The files one message carries: its attachment first, then the team files it references.
class MessageFilesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppStore* store READ store WRITE setStore NOTIFY changed)
    Q_PROPERTY(QString roomID READ roomID WRITE setRoomID NOTIFY changed)
    Q_PROPERTY(QString messageID READ messageID WRITE setMessageID NOTIFY changed)
    Q_PROPERTY(QList<BrowserFile> files READ fileList NOTIFY changed)

public:
    using QObject::QObject;

    AppStore* store() const { return m_store; }
    void setStore(AppStore* store);
    QString roomID() const { return m_roomID; }
    void setRoomID(const QString& room);
    QString messageID() const { return m_messageID; }
    void setMessageID(const QString& message);
    QList<BrowserFile> fileList() const { return m_files; }

signals:
    void changed();

private:
    void update();

    // Becomes null when the store is destroyed, so update() then takes the path without a store.
    QPointer<AppStore> m_store;
    StoreSignals m_storeSignals;
    QString m_roomID;
    QString m_messageID;
    QList<BrowserFile> m_files;
};
