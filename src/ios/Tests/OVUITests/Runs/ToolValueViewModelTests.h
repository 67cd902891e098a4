/*
 * Declares the slots Qt Test runs; one ending in `_data` supplies the rows for the test of the
 * same name.
 */
#pragma once

#include <QObject>

class ToolValueViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void longValues_data();
    void longValues();
    void expandsAndCollapses_data();
    void expandsAndCollapses();
    void aNewTextStartsCollapsed();
    void copyConfirmsThenReturnsToTheTitle();
    void aSecondCopyKeepsTheTimeOut();
    void aNewTextEndsTheConfirmation();
};
