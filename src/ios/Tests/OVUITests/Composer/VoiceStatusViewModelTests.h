/*
 * Declares the Qt Test cases for the voice status bar: applying transcripts, showing failures,
 * time limits, and notifications of interruptions or audio route changes.
 */
#pragma once

#include <QObject>

class VoiceStatusViewModelTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void finishedTranscriptIsAppliedOnce_data();
    void finishedTranscriptIsAppliedOnce();
    void anotherScopeIsNeverApplied();
    void failureDisplay_data();
    void failureDisplay();
    void fragmentIsTakenWithoutSending();
    void dismissAbandons();
    void limits();
    void limitActsOnlyOnItsPhase();
    void notifications_data();
    void notifications();
};
