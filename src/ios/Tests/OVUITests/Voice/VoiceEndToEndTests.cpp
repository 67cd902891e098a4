#include "Voice/VoiceEndToEndTests.h"

#include "Chat/ChatViewModel.h"
#include "Composer/VoiceStatusViewModel.h"
#include "Support/SignedInApp.h"
#include "Voice/SpeechFixtures.h"
#include "Voice/SystemSpeechPlatform.h"
#include "Voice/VoiceButtonViewModel.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Orvanta_UIPlugin)

namespace {

const QString kManagerRoom = QStringLiteral("!manager-zhangwei:orvanta.local");
//! Longer than any bound the test waits.
constexpr int kNoLimit = 600'000;

} // namespace

void VoiceEndToEndTests::initTestCase() {
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"))
        .setValue(QLatin1String(VoiceButtonViewModel::languageKey), QStringLiteral("English"));
}

// In the running app: the microphone button records (from a spoken file), stop hands the
// transcript to the composer's field, and send takes it out as the message.
void VoiceEndToEndTests::dictatesIntoTheComposerAndSends_data() {
    QTest::addColumn<bool>("sendWhileRecording");
    QTest::newRow("stop, then send") << false;
    QTest::newRow("send while recording") << true;
}

void VoiceEndToEndTests::dictatesIntoTheComposerAndSends() {
    QFETCH(bool, sendWhileRecording);
    QTemporaryDir folder;
    const QString fixtures = makeSpeechFixtures(folder);
    QVERIFY(!fixtures.isEmpty());
    TestDeployment deployment(QStringLiteral("demo.json"), {QStringLiteral("--test-control")});
    SignedInApp demo;
    demo.signIn(deployment.address());
    if (QTest::currentTestFailed())
        return;
    WindowDriver& window = demo.driver;
    const QString row = QStringLiteral("home.room:") + kManagerRoom + QStringLiteral(".row");
    QTRY_VERIFY_WITH_TIMEOUT(window.item(row + QStringLiteral(".button")) != nullptr, 30000);
    window.tap(window.item(row + QStringLiteral(".button")));
    QTRY_VERIFY_WITH_TIMEOUT(window.item(QStringLiteral("voice.button")) != nullptr, 10000);

    ChatViewModel* chat = nullptr;
    for (ChatViewModel* candidate : demo.window.rootObject()->findChildren<ChatViewModel*>())
        if (candidate->roomID() == kManagerRoom)
            chat = candidate;
    QVERIFY(chat);
    auto platform = std::make_shared<SystemSpeechPlatform>();
    platform->useAudioFile(QDir(fixtures).filePath(QStringLiteral("thanks.wav")), false);
    QSignalSpy ended(platform.get(), &SystemSpeechPlatform::audioFileEnded);
    chat->voice()->setPlatform(platform);
    // The recording and transcription limits are the product's clock, not the recogniser's pace:
    // lifted here, the test waits for the recogniser's own states, bounded by wall time.
    const QList<VoiceStatusViewModel*> statuses =
        demo.window.rootObject()->findChildren<VoiceStatusViewModel*>();
    QVERIFY(!statuses.isEmpty());
    for (VoiceStatusViewModel* status : statuses)
        status->setLimits(kNoLimit, kNoLimit);

    // The screen has opened and laid out its room before the person taps.
    QTRY_VERIFY_WITH_TIMEOUT(chat->ready(), 15000);
    QQuickItem* button = window.item(QStringLiteral("voice.button"));
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
    window.tap(button);
    // Bounds, not timings: a loaded machine starts the recogniser late and decodes slowly.
    QTRY_VERIFY_WITH_TIMEOUT(window.item(QStringLiteral("voice.recording"))->isVisible(), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
    if (sendWhileRecording) {
        // Send ends the recording; the transcript goes out once it is recognised.
        QQuickItem* send = window.item(QStringLiteral("composer.send"));
        QTRY_VERIFY(send->isEnabled());
        window.tap(send);
    } else {
        window.tap(window.item(QStringLiteral("voice.recording.stop")));
    }
    // The composer panel's own field (the chat screen's slot carries the same name).
    const auto field = [&] {
        QQuickItem* found = WindowDriver::find(window.item(QStringLiteral("chat.composerPanel")),
                                               QStringLiteral("chat.composer"));
        return found ? found->property("text").toString() : QString();
    };
    if (!sendWhileRecording) {
        QTRY_VERIFY_WITH_TIMEOUT(field().contains(QStringLiteral("would like")), 60000);
        QVERIFY(!window.item(QStringLiteral("voice.recording"))->isVisible());
        QQuickItem* send = window.item(QStringLiteral("composer.send"));
        QTRY_VERIFY(send->isEnabled());
        window.tap(send);
    }

    const auto sent = [&] {
        const auto room = demo.store.matrix().rooms.constFind(kManagerRoom);
        if (room == demo.store.matrix().rooms.constEnd())
            return QString();
        for (const ChatMessage& message : room->messages())
            if (message.sender == QStringLiteral("@zhangwei:orvanta.local") &&
                message.body.contains(QStringLiteral("would like")))
                return message.body;
        return QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!sent().isEmpty(), 60000);
    demo.store.setSceneActive(false);
}

QTEST_MAIN(VoiceEndToEndTests)
