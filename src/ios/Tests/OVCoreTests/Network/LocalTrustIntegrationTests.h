/*
 * Declares a single scenario test, which runs after initTestCase.
 */
#pragma once

#include <QObject>

class LocalTrustIntegrationTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pinnedDeploymentSignsInUntilThePinChanges();
};
