/*
 * Lists the slots that Qt Test runs in the order declared; a slot ending in _data supplies the
 * rows for its namesake and the others run once.
 */
#pragma once

#include <QObject>

class RunContentTests : public QObject {
    Q_OBJECT

private slots:
    void accessors_data();
    void accessors();
    void runEnds_data();
    void runEnds();
    void assignment_data();
    void assignment();
    void displayKeepsSlashesAndSortsKeys();
    void stepMerging();
    void stepMergingInLongRuns_data();
    void stepMergingInLongRuns();
    void failures_data();
    void failures();
    void thoughtInterval_data();
    void thoughtInterval();
    void segments();
    void endsMarkEarlierProcesses();
};
