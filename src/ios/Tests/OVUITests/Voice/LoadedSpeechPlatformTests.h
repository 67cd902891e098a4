/*
 * Declares the tests of a speech platform that loads its library late.
 */
#pragma once

#include <QObject>

class LoadedSpeechPlatformTests : public QObject {
    Q_OBJECT

private slots:
    void withoutTheLibraryADictationEndsInItsFailure();
    void theFirstCallLoadsTheSystemsPlatform();
};
