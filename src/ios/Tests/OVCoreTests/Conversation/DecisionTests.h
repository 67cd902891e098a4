/*
 * Declares Qt Test slots for parsing, status and reply checks, where Qt Test calls a slot ending
 * in _data first to supply rows to its namesake.
 */
#pragma once

#include <QObject>

class DecisionTests : public QObject {
    Q_OBJECT

private slots:
    void approvalParsing_data();
    void approvalParsing();
    void approvalFromOthersIsPlainText();
    void approvalStatus_data();
    void approvalStatus();
    void commands_data();
    void commands();
    void answerContent();
    void questionParsing_data();
    void questionParsing();
    void questionStatus_data();
    void questionStatus();
    void canAnswer();
    void responses_data();
    void responses();
};
