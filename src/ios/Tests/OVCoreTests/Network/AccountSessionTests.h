/*
 * Declares the Qt Test slots for stored sessions and login replies, with _data slots supplying
 * rows to their namesakes.
 */
#pragma once

#include <QObject>

class AccountSessionTests : public QObject {
    Q_OBJECT

private slots:
    void newSessionsAreDistinctAndWithoutDashboard();
    void roundTripsWithDashboard();
    void readsStoredJSON_data();
    void readsStoredJSON();
    void dashboardIDFollowsEachSignIn();
    void decodesLoginReplies_data();
    void decodesLoginReplies();
};
