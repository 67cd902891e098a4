/*
 * Declares the Qt Test slots for EventIDSet, each paired with a _data slot.
 */
#pragma once

#include <QObject>

class EventIDSetTests : public QObject {
    Q_OBJECT

private slots:
    void holdsEachIDOnce_data();
    void holdsEachIDOnce();
    void unites_data();
    void unites();
    void intersects_data();
    void intersects();
};
