/*
 * Declares the Qt Test slots for executions; slots with a _data partner run once per row, the
 * others once.
 */
#pragma once

#include "Conversation/Execution.h"

#include <QObject>

class ExecutionTests : public QObject {
    Q_OBJECT

private slots:
    void latestExecutions_data();
    void latestExecutions();
    void runningOnly();
    void matches();
    void controlContents();
    void stopRequest_data();
    void stopRequest();
    void controlTarget();
    void canQueue();
    void queueRelease();
};
