/*
 * Declares the Qt Test class whose single slot logs in and syncs.
 */
#pragma once

#include <QObject>

class TestDeploymentTests : public QObject {
    Q_OBJECT

private slots:
    void signsInAndSyncsOverLoopback();
};
