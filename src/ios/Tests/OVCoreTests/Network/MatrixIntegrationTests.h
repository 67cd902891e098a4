#pragma once

#include <QObject>

class MatrixIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void syncRoundTrip();
    void sendEchoesTheTransactionID();
    void redactRemovesTheContent();
    void historyPages();
    void searchFindsASentMessage();
    void mediaRoundTrip();
    void mediaFromAnOlderHomeserver();
};
