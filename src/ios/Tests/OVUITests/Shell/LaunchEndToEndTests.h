/*
 * Declares a Qt Test class whose private slots run in declared order, with _data slots supplying
 * rows.
 */
#pragma once

#include <QObject>

class LaunchEndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void launchDrawsOnlyTheScreenTheKeychainCallsFor_data();
    void launchDrawsOnlyTheScreenTheKeychainCallsFor();
    void lazyLibrariesComeWithTheirModulesOnly_data();
    void lazyLibrariesComeWithTheirModulesOnly();
};
