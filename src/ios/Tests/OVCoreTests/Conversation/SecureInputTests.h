/*
 * Declares a Qt Test class whose private slots run in declaration order after initTestCase, each
 * _data slot supplying rows to its namesake.
 */
#pragma once

#include <QObject>

class SecureInputTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sealsForThePrivateKey();
    void refusesKeys_data();
    void refusesKeys();
    void credentials_data();
    void credentials();
    void sealRefusesBadIDs();
    void ticketChecks_data();
    void ticketChecks();
    void ticketTextsAndStates();
    void ticketLifetime();
    void markers_data();
    void markers();
    void markerMessages();
};
