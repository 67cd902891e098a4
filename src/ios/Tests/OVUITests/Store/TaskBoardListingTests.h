/*
 * Declares the task board listing tests; Qt Test calls each _data slot first to supply the rows
 * for the slot of the same name.
 */
#pragma once

#include <QObject>

class TaskBoardListingTests : public QObject {
    Q_OBJECT

private slots:
    void stageBuckets_data();
    void stageBuckets();
    void search_data();
    void search();
    void groupOrder_data();
    void groupOrder();
    void groupTitlesAndDates();
    void namesOrderNumbersByValue();
    void selectedGroupMayBeEmpty();
    void eachModeKeepsItsSearch();
    void orderAt_data();
    void orderAt();
    void mayUseCachedWorkflow_data();
    void mayUseCachedWorkflow();
};
