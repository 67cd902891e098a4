#include "LoadedSpeechPlatformTests.h"

#include "Support/MappedLibraries.h"
#include "Voice/LoadedSpeechPlatform.h"

#include <QtTest>

// This program does not link the media library, as the app does not: the recorder's platform
// loads it with its first call, and what it loads is the system's own platform, whose English
// recogniser runs on the device and whose Chinese one does not exist.
void LoadedSpeechPlatformTests::theFirstCallLoadsTheSystemsPlatform() {
    LoadedSpeechPlatform platform;
    QCOMPARE(MappedLibraries::found(MappedLibraries::media), QStringList());
    const std::unique_ptr<SpeechRecognizer> english =
        platform.recognizer(QLocale(QLocale::English));
    QVERIFY(english);
    QVERIFY(english->available());
    QVERIFY(english->supportsOnDeviceRecognition());
    QVERIFY(!platform.recognizer(QLocale(QLocale::Chinese)));
    QCOMPARE(platform.recordPermission(), RecordPermission::granted);
    QCOMPARE(platform.authorizationStatus(), SpeechAuthorization::authorized);
    QVERIFY2(MappedLibraries::all(MappedLibraries::media),
             qPrintable(MappedLibraries::found().join(u", ")));
}

QTEST_GUILESS_MAIN(LoadedSpeechPlatformTests)
