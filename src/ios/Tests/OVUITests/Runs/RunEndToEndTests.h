#pragma once

#include <QObject>

class RunEndToEndTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aScriptedRunStreamsIntoTheBubble();
};
