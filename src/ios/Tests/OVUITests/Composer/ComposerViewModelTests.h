/*
 * Declares the Qt Test cases for the composer: sending, refusals, queueing, attachments, reference
 * limits and label texts. Qt Test runs the private slots as test functions, and a slot ending in
 * _data fills the table for the slot named the same without that ending.
 */
#pragma once

#include <QObject>

class ComposerViewModelTests : public QObject {
    Q_OBJECT

private slots:
    void aPlainMessageIsSentAndTheDraftEmptied();
    void guardsSendNothing_data();
    void guardsSendNothing();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void aFailedSendMarksTheDraft();
    void aThreadMessageRefersToItsRoot();
    void queueingAppendsBehindTheRun();
    void reconfirmingFreesAFailedQueueingOnceTheRunEnded();
    void anAttachmentIsUploadedOnceAndSentAsAFile();
    void pastingIntoAFullDraftSaysSo();
    void aPasteOrDropCanBeRemovedAndMadeAgain_data();
    void aPasteOrDropCanBeRemovedAndMadeAgain();
    void referenceLimits_data();
    void referenceLimits();
    void queueLabels_data();
    void queueLabels();
    void uploadLine_data();
    void uploadLine();
    void attachmentSize_data();
    void attachmentSize();
    void aKeystrokeDerivesOnlyItsOwnComposer();
};
