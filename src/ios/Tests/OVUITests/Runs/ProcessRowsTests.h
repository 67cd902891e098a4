/*
 * Declares the Qt Test slots for step states, tool details and the two cards.
 */
#pragma once

#include <QObject>

class ProcessRowsTests : public QObject {
    Q_OBJECT

private slots:
    void stepState_data();
    void stepState();
    void toolDetails_data();
    void toolDetails();
    void taskCard();
    void reviewCard();
    void reviewCardRefusals_data();
    void reviewCardRefusals();
};
