#include "LoadedSpeechPlatformTests.h"

#include "Support/MappedLibraries.h"
#include "Voice/LoadedSpeechPlatform.h"
#include "Voice/SpeechInput.h"

#include <QtTest>

namespace {

QFunctionPointer noLibrary(const char*) {
    return nullptr;
}

} // namespace

// A library that does not load ends the recorder's first dictation in the failure it shows for
// an unavailable recogniser, whatever the language, and records nothing.
void LoadedSpeechPlatformTests::withoutTheLibraryADictationEndsInItsFailure() {
    SpeechInput voice(std::make_shared<LoadedSpeechPlatform>(&noLibrary));
    voice.prepare(SpeechLanguage::english, QStringLiteral("!room:example|"));
    QCOMPARE(voice.draft().failure, std::nullopt);
    QVERIFY(!voice.onDevice());
    voice.start(true, voice.draft().id());
    QTRY_COMPARE(voice.draft().phase, SpeechDraft::Phase::ready);
    QCOMPARE(voice.draft().failure, QStringLiteral("语音识别暂不可用，请重试或输入文字。"));
    QVERIFY(!voice.started().isValid());
}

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
