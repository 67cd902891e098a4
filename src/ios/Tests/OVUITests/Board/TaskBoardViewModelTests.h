/*
 * Declares the board's Qt Test cases; QtTest calls the private slots in order, each `_data` slot
 * supplying the rows for its namesake.
 */
#pragma once

#include <QObject>

class TaskBoardViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void stageSections();
    void collapseKeepsTheCountAndFilterChangesOpenAll();
    void reverseKeepsTheSectionOrder();
    void projectModeAndMenus();
    void emptyMessages_data();
    void emptyMessages();
    void assignee_data();
    void assignee();
    void openAppendsTheTaskRoute();
    void pullHoldsUntilTheRefreshReturns();
    void progressFromTheDeployment();
};
