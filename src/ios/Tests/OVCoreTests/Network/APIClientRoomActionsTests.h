/*
 * The slots are declared private so that Qt Test picks them up by reflection; a test and its _data
 * slot are matched by name and must be renamed together.
 */
#pragma once

#include <QObject>

class APIClientRoomActionsTests : public QObject {
    Q_OBJECT

private slots:
    void requestShapes_data();
    void requestShapes();
    void sendContent_data();
    void sendContent();
    void sendNeedsAnEventID_data();
    void sendNeedsAnEventID();
    void groupControlTransaction_data();
    void groupControlTransaction();
    void joinChecksTheRoom_data();
    void joinChecksTheRoom();
    void createDirectRoomNeedsARoomID();
    void rateLimitIsAnHTTP429();
    void stoppedCallSendsNothing();
};
