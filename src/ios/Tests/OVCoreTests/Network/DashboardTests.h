/*
 * Declares a Qt Test class. Each slot ending in _data fills the table for the slot of the same
 * name without that suffix, which then runs once per row; slots without such a partner run once.
 */
#pragma once

#include <QObject>

class DashboardTests : public QObject {
    Q_OBJECT

private slots:
    void validNames_data();
    void validNames();
    void displayNames_data();
    void displayNames();
    void listingEntries_data();
    void listingEntries();
    void sessionCookieChoice_data();
    void sessionCookieChoice();
    void multipartBytes();
    void routesEndInASlashAndNeedAccess();
    void connectsWithACheckedReply();
    void rejectedSignInIsSignedOut_data();
    void rejectedSignInIsSignedOut();
    void listingRootMustBeTheTeams();
    void uploadsOneMultipartPart();
    void uploadChecks_data();
    void uploadChecks();
    void savesToThePersonalArea();
    void dashboardErrorTexts_data();
    void dashboardErrorTexts();
};
