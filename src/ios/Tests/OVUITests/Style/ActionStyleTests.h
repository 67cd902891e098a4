#pragma once

#include <QObject>

class ActionStyleTests : public QObject {
    Q_OBJECT

private slots:
    void looksFollowTheState_data();
    void looksFollowTheState();
    void equalWritesAnnounceNothing();
};
