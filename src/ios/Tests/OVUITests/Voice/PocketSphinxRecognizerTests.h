/*
 * Declares tests of the recogniser alone and of the recorder using it, all run by Qt Test.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

class PocketSphinxRecognizerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void recognisesEnglish_data();
    void recognisesEnglish();
    void cancelledTaskDeliversNothing();
    void missingModelIsUnavailable();
    void recorderTranscribesAFile();
    void recorderStopsAndSendsWithTheTranscript();
    void chineseHasNoRecognizer_data();
    void chineseHasNoRecognizer();

private:
    QTemporaryDir m_folder;
    /* Folder of the wave files, set in initTestCase; an empty string means they could not be made. */
    QString m_fixtures;
};
