/*
 * Declares the Qt Test slots for the question card; the `_data` slots feed rows to their
 * namesakes.
 */
#pragma once

#include <QObject>

class QuestionActionsViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionTaps_data();
    void optionTaps();
    void submitEnablement_data();
    void submitEnablement();
    void questionRows();
    void readOnlyForOthers();
    void submitSendsTheAnswerUnderItsTransaction();
    void askingOutlivesTheView();
};
