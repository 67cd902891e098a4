/*
 * Declares Qt Test slots on message relations; each _data slot supplies rows to its namesake.
 */
#pragma once

#include <QObject>

class RelationsTests : public QObject {
    Q_OBJECT

private slots:
    void readRightAfterEachWrite_data();
    void readRightAfterEachWrite();
    void editedMessageKeepsTheFirstEventsRelation();
    void movedFromEventRelatesToNothing();
    void explicitReply_data();
    void explicitReply();
};
