/*
 * Qt Test slots for inbox items; each _data slot supplies its namesake's rows.
 */
#pragma once

#include <QObject>

class InboxItemTests : public QObject {
    Q_OBJECT

private slots:
    void items_data();
    void items();
    void reminderTitle_data();
    void reminderTitle();
    void visibleAt_data();
    void visibleAt();
};
