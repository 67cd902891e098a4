/*
 * Lists the slots that Qt Test runs in declared order to exercise starting, stopping, interrupting
 * and resetting a dictation. A slot ending in _data runs first and supplies the table rows for the
 * slot that shares the rest of its name.
 */
#pragma once

#include <QObject>

class SpeechInputTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void prepareRefusals_data();
    void prepareRefusals();
    void prepareOnlyWhenReady_data();
    void prepareOnlyWhenReady();
    void startFailures_data();
    void startFailures();
    void startRecords_data();
    void startRecords();
    void startForAnotherDictationDoesNothing();
    void resetWhileAsking_data();
    void resetWhileAsking();
    void results_data();
    void results();
    void stopKeepsTheSendRequest();
    void failureAfterStopDropsTheSend_data();
    void failureAfterStopDropsTheSend();
    void interruptAndTimeout_data();
    void interruptAndTimeout();
    void lateResultsAreIgnored_data();
    void lateResultsAreIgnored();
    void tapFeedsRequestAndMeter();
    void endAudioWithNothingRunning();
};
