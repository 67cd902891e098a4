/*
 * Declares a Qt Test class: its private slots run in the order they are declared, and a slot with
 * a _data partner runs once for each row.
 */
#pragma once

#include <QObject>

class SpeechDraftTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void receive_data();
    void receive();
    void lateResultsChangeNothing_data();
    void lateResultsChangeNothing();
    void takeTranscript_data();
    void takeTranscript();
    void accepted_data();
    void accepted();
    void failDropsThePendingSend_data();
    void failDropsThePendingSend();
    void interrupt_data();
    void interrupt();
    void languageRawValues_data();
    void languageRawValues();
    void systemLanguageFollowsTheLocale();
};
