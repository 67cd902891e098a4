#pragma once

#include <QObject>

class ClockTests : public QObject {
    Q_OBJECT

private slots:
    void sleepLastsItsDuration();
    void stopEndsASleepAtOnce();
};
