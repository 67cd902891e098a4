#pragma once

#include <QObject>

//! Events that the JSON parser cannot read cost only themselves: the rest of a sync reply, a
//! history page or a room state list is applied.
class HostileEventsTests : public QObject {
    Q_OBJECT

private slots:
    void syncAppliesEverythingButUnreadableEvents_data();
    void syncAppliesEverythingButUnreadableEvents();
    void historyPageKeepsItsReadableEvents_data();
    void historyPageKeepsItsReadableEvents();
    void roomStateKeepsItsReadableEvents();
    void faultOutsideEveryEventStillFailsTheReply_data();
    void faultOutsideEveryEventStillFailsTheReply();
};
