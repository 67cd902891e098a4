/*
 * Declares the team page suite; the _data slots feed rows to the tests they are named after, and
 * the remaining tests run once each.
 */
#pragma once

#include <QObject>

class TeamPageViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void titleAndAvailability_data();
    void titleAndAvailability();
    void groupsCountTheirMembers_data();
    void groupsCountTheirMembers();
    void memberRows_data();
    void memberRows();
    void signedOutPeopleAreLookedUpByName();
    void membersFollowTheStore();
    void loadsTheTeamRoomOncePerOpening();
    void noTeamRoomLoadsNothing();
    void aNewTeamRoomDropsTheOldLoad();
    void leavingDropsTheLoad();
};
