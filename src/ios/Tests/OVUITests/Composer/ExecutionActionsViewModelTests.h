/*
 * Declares the Qt Test cases for the stop controls of a running execution.
 */
#pragma once

#include <QObject>

class ExecutionActionsViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void theRunsRowCarriesItsStop_data();
    void theRunsRowCarriesItsStop();
    void aThreadHasNoControlRow();
};
