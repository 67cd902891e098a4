#pragma once

#include <QObject>

class ServerAddressTests : public QObject {
    Q_OBJECT

private slots:
    void acceptsTypedText_data();
    void acceptsTypedText();
    void keepsTypedText();
    void buildsRequestURLs_data();
    void buildsRequestURLs();
    void trailingSlashMakesAnotherAddressWithTheSameURLs();
    void acceptsSecureInput_data();
    void acceptsSecureInput();
    void roundTripsThroughJSON();
    void readsScannedEntries_data();
    void readsScannedEntries();
};
