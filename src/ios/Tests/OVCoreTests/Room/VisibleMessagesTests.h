/*
 * Declares the Qt Test slots that check a room's visible messages.
 */
#pragma once

#include <QObject>

class VisibleMessagesTests : public QObject {
    Q_OBJECT

private slots:
    void visibleMessages_data();
    void visibleMessages();
    void keptVisibleMessagesFollowEveryChange();
    void lastDisplayMessage();
};
