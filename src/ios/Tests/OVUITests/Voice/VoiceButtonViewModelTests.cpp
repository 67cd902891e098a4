/*
 * Drives the microphone button's model through taps, its sheet, its language menu and changes of
 * scene or scope, against a scripted platform that stands in for the system's speech services. A
 * tap either records at once or opens the sheet, depending on what the platform flags say at that
 * moment, so tests set the flags before the call that reads them. Results are read from the
 * model's texts, from the draft held by the SpeechInput and from what the platform was asked for.
 * The chosen language lives in settings shared by all tests, and init() puts it back before each
 * one.
 */
#include "Voice/VoiceButtonViewModelTests.h"

#include "Voice/ScriptedSpeechPlatform.h"
#include "Voice/VoiceButtonViewModel.h"

#include "Style/TextStyle.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using Phase = SpeechDraft::Phase;
using Scene = Environment::ScenePhase;

namespace {

// Ends in a bar with nothing after it; anotherScopeAbandonsTheDictation puts a thread after the
// bar to get a different scope in the same room.
const QString scope = QStringLiteral("!room:example|");

// Opens the settings anew on each call. The temporary writes its changes out when it is destroyed,
// and a QSettings cannot be copied, so returning it relies on the result being built in place.
QSettings defaults() {
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("OrvantaMobile"));
}

// One button with everything behind it. The order of the members matters: voice is built from
// platform, and model, which is given a pointer to voice, is destroyed before it.
struct Button {
    std::shared_ptr<ScriptedSpeechPlatform> platform = std::make_shared<ScriptedSpeechPlatform>();
    SpeechInput voice{platform};
    VoiceButtonViewModel model;

    // Permissions are in place before the model sees the voice. Without them the platform keeps
    // its initial state, which the model reports as not authorised.
    explicit Button(bool permitted = true) {
        if (permitted) {
            platform->status = SpeechAuthorization::authorized;
            platform->record = RecordPermission::granted;
        }
        model.setVoice(&voice);
        model.setScope(scope);
        model.setScenePhase(Scene::Active);
    }
    QStringList menu() const {
        QStringList rows;
        for (const LanguageChoice& row : model.menuLanguages())
            rows.append(row.raw);
        return rows;
    }
};

} // namespace

void VoiceButtonViewModelTests::initTestCase() {
    // Runs once before the tests and points the QStandardPaths locations at test folders, away
    // from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

// Runs before every test and every table row, so a language stored by one cannot leak into the
// next.
void VoiceButtonViewModelTests::init() {
    defaults().setValue(QLatin1String(VoiceButtonViewModel::languageKey),
                        QStringLiteral("English"));
}

// With permission given and recognition available on the device there is nothing to ask, so the
// tap skips the sheet. The request must then insist on the device, since nobody has agreed to send
// audio elsewhere.
void VoiceButtonViewModelTests::tapStartsAtOnceOnTheDevice() {
    Button button;
    QCOMPARE(button.model.accessibilityValue(), QStringLiteral("已授权"));
    button.model.tap();
    QCOMPARE(button.voice.draft().phase, Phase::recording);
    QCOMPARE(button.voice.draft().scope, scope);
    QVERIFY(!button.voice.presented());
    QVERIFY(button.platform->recognition->request->requiresOnDeviceRecognition);
    // The last locale asked for is the one in use; en_US comes from the stored "English".
    QCOMPARE(button.platform->recognizerLocales.back().name(), QStringLiteral("en_US"));
}

void VoiceButtonViewModelTests::tapOpensTheSheet_data() {
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<bool>("hasRecognizer");
    QTest::addColumn<bool>("onDevice");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("startLabel");

    const QString local = QStringLiteral("在设备上转写。首次录音需允许麦克风和语音识别。");
    const QString away =
        QStringLiteral("当前语言无法在本机转写，系统识别可能会将音频发送至 Apple。");
    // The three flags pick the sheet's content: missing permission or recognition away from the
    // device still offers a start, but no recogniser wins over both and leaves the start label
    // empty.
    QTest::newRow("first use") << false << true << true << "start" << local << "开始录音";
    QTest::newRow("recognised away only")
        << true << true << false << "start" << away << "使用系统识别录音";
    // Nothing listens anywhere: no word of recognition elsewhere, and nothing to start.
    QTest::newRow("no recogniser") << true << false << false << "unsupported"
                                   << "当前语言不支持语音识别，请切换语言。"
                                   << "";
    QTest::newRow("no recogniser, first use") << false << false << false << "unsupported"
                                              << "当前语言不支持语音识别，请切换语言。"
                                              << "";
}

void VoiceButtonViewModelTests::tapOpensTheSheet() {
    QFETCH(bool, permitted);
    QFETCH(bool, hasRecognizer);
    QFETCH(bool, onDevice);
    Button button(permitted);
    // Set before the tap, because the tap prepares the dictation from these flags and decides
    // there whether to open the sheet.
    button.platform->hasRecognizer = hasRecognizer;
    button.platform->onDevice = onDevice;
    QCOMPARE(button.model.accessibilityValue(),
             permitted ? QStringLiteral("已授权") : QStringLiteral("未授权"));
    QSignalSpy changed(&button.model, &VoiceButtonViewModel::changed);
    button.model.tap();
    QVERIFY(button.model.sheetOpen());
    QVERIFY(changed.count() > 0);
    QCOMPARE(button.voice.draft().phase, Phase::ready);
    QTEST(button.model.sheetContent(), "content");
    QTEST(button.model.notice(), "notice");
    QTEST(button.model.startLabel(), "startLabel");
    // Opening the sheet must not touch the microphone: no audio engine has been made.
    QCOMPARE(button.platform->engines, 0);
}

// The picker moves between a language that has a recogniser and one that has none, and the
// sheet's offer follows each.
void VoiceButtonViewModelTests::sheetPickerFollowsTheLanguagesRecogniser() {
    Button button;
    // Recognition away from the device makes the tap open the sheet; otherwise it would record and
    // there would be no picker to test.
    button.platform->onDevice = false;
    button.model.tap();
    QCOMPARE(button.model.sheetContent(), QStringLiteral("start"));
    QSignalSpy changed(&button.model, &VoiceButtonViewModel::changed);
    // Changed before the pick, since picking a language prepares again and looks at the platform
    // anew.
    button.platform->hasRecognizer = false;
    button.model.pickLanguage(QStringLiteral("中文"));
    QVERIFY(changed.count() > 0);
    QCOMPARE(button.model.sheetContent(), QStringLiteral("unsupported"));
    QCOMPARE(button.model.notice(), QStringLiteral("当前语言不支持语音识别，请切换语言。"));
    QCOMPARE(button.model.startLabel(), QString());
    // A language without a recogniser is told through the notice, not as a failure, as nothing was
    // attempted.
    QVERIFY(button.model.failure().isEmpty());
    button.platform->hasRecognizer = true;
    button.platform->onDevice = true;
    button.model.pickLanguage(QStringLiteral("English"));
    QCOMPARE(button.model.sheetContent(), QStringLiteral("start"));
    QCOMPARE(button.model.startLabel(), QStringLiteral("开始录音"));
    // Even when nothing stands in the way of recording any more, picking a language leaves the
    // sheet open and waits for the start.
    QVERIFY(button.model.sheetOpen());
}

// English is recognised here: a machine without an input says it has none, and nothing about
// recognition elsewhere or settings to change.
void VoiceButtonViewModelTests::tapWithoutAMicrophoneSaysSo() {
    Button button;
    button.platform->inputPresent = false;
    button.model.tap();
    QCOMPARE(button.model.failure(), QStringLiteral("未找到麦克风，请连接麦克风后再试。"));
    QCOMPARE(button.model.notice(),
             QStringLiteral("在设备上转写。首次录音需允许麦克风和语音识别。"));
    QCOMPARE(button.model.startLabel(), QStringLiteral("开始录音"));
    QVERIFY(!button.voice.showSettings());
    QCOMPARE(button.voice.draft().phase, Phase::ready);
    // The missing input is noticed before an audio engine is made.
    QCOMPARE(button.platform->engines, 0);
}

// Starting from the sheet, after its notice about sending audio, counts as consent, so the request
// no longer insists on the device. A plain tap in the same state only opens the sheet.
void VoiceButtonViewModelTests::sheetStartAllowsRecognitionAway() {
    Button button;
    button.platform->onDevice = false;
    button.model.tap();
    QVERIFY(button.model.sheetOpen());
    button.model.startFromSheet();
    QCOMPARE(button.voice.draft().phase, Phase::recording);
    QVERIFY(!button.model.sheetOpen());
    QVERIFY(!button.platform->recognition->request->requiresOnDeviceRecognition);
}

// Holds back the answers to the two permission questions to look at the sheet in between. It is
// locked while a question is open, so dismissing does nothing, and it closes by itself once
// recording begins.
void VoiceButtonViewModelTests::sheetWhileAsking() {
    Button button(false);
    button.platform->holdAnswers = true;
    button.model.tap();
    button.model.startFromSheet();
    QCOMPARE(button.model.sheetContent(), QStringLiteral("requesting"));
    QVERIFY(button.model.sheetLocked());
    button.model.dismissSheet();
    QVERIFY(button.model.sheetOpen());
    button.platform->answer();
    // The second question is asked only after the first answer has gone through the event loop;
    // answering before it arrives would leave it open.
    QTRY_COMPARE(button.platform->asked, 2);
    button.platform->answer();
    QTRY_COMPARE(button.voice.draft().phase, Phase::recording);
    QVERIFY(!button.model.sheetOpen());
    QCOMPARE(button.model.sheetContent(), QStringLiteral("none"));
}

void VoiceButtonViewModelTests::sheetHeights_data() {
    QTest::addColumn<Environment::TextSize>("size");
    QTest::addColumn<QString>("state");
    QTest::addColumn<double>("factor");

    // The factor of the prompt height; 0 is the medium height, -1 the full one.
    const auto large = Environment::TextSize::Large;
    QTest::newRow("ready") << large << "ready" << 1.0;
    QTest::newRow("settings hint") << large << "refused" << 0.85;
    QTest::newRow("failure") << large << "failed" << 0.0;
    QTest::newRow("under way") << large << "requesting" << 0.0;
    // An accessibility size takes the full height whatever the state, here in place of the 0.85 of
    // the settings hint. The largest ordinary size below still follows the prompt height.
    QTest::newRow("accessibility size")
        << Environment::TextSize::Accessibility2 << "refused" << -1.0;
    QTest::newRow("larger text") << Environment::TextSize::XXXLarge << "ready" << 1.0;
}

void VoiceButtonViewModelTests::sheetHeights() {
    QFETCH(Environment::TextSize, size);
    QFETCH(QString, state);
    QFETCH(double, factor);
    Button button;
    button.model.setTextSize(size);
    // Without a recogniser the tap opens the sheet instead of recording, and a start from the
    // sheet fails, which is what the "failed" row needs.
    button.platform->hasRecognizer = false;
    if (state == QLatin1String("refused"))
        button.platform->record = RecordPermission::denied;
    // This row needs a recogniser so that the start is not refused, and one away from the device
    // so that the tap still opens the sheet.
    if (state == QLatin1String("requesting")) {
        button.platform->hasRecognizer = true;
        button.platform->holdAnswers = true;
        button.platform->onDevice = false;
    }
    button.model.tap();
    if (state == QLatin1String("failed") || state == QLatin1String("requesting"))
        button.model.startFromSheet();
    const double prompt = scaledPointSize(192, TextStyle::Caption, size);
    QCOMPARE(button.model.promptHeight(), prompt);
    // Positive factors scale the prompt height, so a prompt of 192 with 0.85 gives 163.2; 0 and -1
    // are markers and are compared as they are.
    QCOMPARE(button.model.sheetHeight(), factor > 0 ? factor * prompt : factor);
}

void VoiceButtonViewModelTests::menuOnlyStoresTheLanguage() {
    Button button;
    button.model.tap();
    // Ends the recording that the tap began, because the menu has no rows while a dictation is
    // under way.
    button.voice.reset();
    const SpeechDraft before = button.voice.draft();
    QCOMPARE(button.menu(), (QStringList{"中文", "English", "系统语言"}));
    button.model.chooseLanguage(QStringLiteral("中文"));
    // The menu leaves the draft alone, unlike the sheet's picker, which prepares a new one.
    QCOMPARE(button.voice.draft(), before);
    QCOMPARE(defaults().value(QLatin1String(VoiceButtonViewModel::languageKey)).toString(),
             QStringLiteral("中文"));
    QCOMPARE(button.model.languageText(), QStringLiteral("中文"));
    // A name that is no known language is ignored and the earlier choice stays.
    button.model.chooseLanguage(QStringLiteral("Klingon"));
    QCOMPARE(button.model.languageText(), QStringLiteral("中文"));
    // The next tap prepares with it: no recogniser for Chinese, so the sheet opens.
    button.model.tap();
    QCOMPARE(button.platform->recognizerLocales.back().name(), QStringLiteral("zh_CN"));
}

void VoiceButtonViewModelTests::sheetPickerPreparesAgain() {
    Button button;
    button.platform->onDevice = false;
    button.model.tap();
    const QUuid first = button.voice.draft().id();
    QCOMPARE(button.model.startLabel(), QStringLiteral("使用系统识别录音"));
    button.platform->onDevice = true;
    button.model.pickLanguage(QStringLiteral("中文"));
    // A new id means a new draft: the pick replaced the prepared dictation rather than changing
    // its language in place.
    QVERIFY(button.voice.draft().id() != first);
    QCOMPARE(button.voice.draft().language, SpeechLanguage::chinese);
    QCOMPARE(button.platform->recognizerLocales.back().name(), QStringLiteral("zh_CN"));
    QCOMPARE(button.model.startLabel(), QStringLiteral("开始录音"));
    QVERIFY(button.model.sheetOpen());
}

void VoiceButtonViewModelTests::storedLanguage_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("language");

    QTest::newRow("nothing") << QVariant() << "中文";
    QTest::newRow("English") << QVariant(QStringLiteral("English")) << "English";
    QTest::newRow("system") << QVariant(QStringLiteral("系统语言")) << "系统语言";
    // The match is exact, so a different case counts as unknown and falls back to Chinese, as a
    // missing value does.
    QTest::newRow("unknown") << QVariant(QStringLiteral("english")) << "中文";
}

void VoiceButtonViewModelTests::storedLanguage() {
    QFETCH(QVariant, stored);
    // An invalid QVariant stands for no stored value. The key has to be removed then, because
    // init() has just written "English".
    if (stored.isValid())
        defaults().setValue(QLatin1String(VoiceButtonViewModel::languageKey), stored);
    else
        defaults().remove(QLatin1String(VoiceButtonViewModel::languageKey));
    QTEST(VoiceButtonViewModel::storedLanguage().rawValue(), "language");
}

// While recording, a second tap neither stops nor restarts, and a language choice is dropped
// rather than kept for later: the draft and the shown language both stay as they were.
void VoiceButtonViewModelTests::underWayDisablesTheButton() {
    Button button;
    QVERIFY(button.model.enabled());
    button.model.tap();
    QVERIFY(!button.model.enabled());
    QCOMPARE(button.menu(), QStringList());
    const SpeechDraft recording = button.voice.draft();
    button.model.chooseLanguage(QStringLiteral("中文"));
    button.model.tap();
    QCOMPARE(button.voice.draft(), recording);
    QCOMPARE(button.model.languageText(), QStringLiteral("English"));
}

// Going to the background ends a recording but lets its transcription go on, while a dictation
// still waiting for permission is given up.
void VoiceButtonViewModelTests::background_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<Phase>("after");

    QTest::newRow("recording") << "recording" << Phase::transcribing;
    QTest::newRow("transcribing") << "transcribing" << Phase::transcribing;
    QTest::newRow("asking") << "requesting" << Phase::ready;
}

void VoiceButtonViewModelTests::background() {
    QFETCH(QString, state);
    Button button(state != QLatin1String("requesting"));
    button.platform->holdAnswers = state == QLatin1String("requesting");
    button.model.tap();
    if (state == QLatin1String("requesting"))
        button.model.startFromSheet();
    const SpeechDraft::SendRequest send{SendRoute::message(), QStringLiteral("TX-1")};
    // Stopping with a send request moves to transcribing and keeps the request in the draft.
    if (state == QLatin1String("transcribing"))
        button.voice.stop(send);
    // The request is put into the draft directly, since stop() would end the recording that this
    // row needs.
    if (state == QLatin1String("recording")) {
        SpeechDraft draft = button.voice.draft();
        draft.pendingSend = send;
        button.voice.setDraft(draft);
    }
    const QUuid id = button.voice.draft().id();
    button.model.setScenePhase(Scene::Background);
    QTEST(button.voice.draft().phase, "after");
    // Whatever the state, a message must not go out by itself after the person has left the app.
    QVERIFY(!button.voice.draft().pendingSend);
    // The same id shows that the dictation lives on; only the asking row gets a new draft.
    QCOMPARE(button.voice.draft().id() == id, state != QLatin1String("requesting"));
    QVERIFY(!button.voice.started().isValid());
}

void VoiceButtonViewModelTests::returningWithPermissionClearsTheHint() {
    Button button;
    button.platform->record = RecordPermission::denied;
    button.model.tap();
    QVERIFY(button.model.sheetOpen());
    QVERIFY(button.voice.showSettings());
    QCOMPARE(button.model.failure(), QStringLiteral("请在系统设置中允许使用麦克风。"));
    // The permission changes while the scene is in the background, as when the person visits the
    // system settings; becoming active again is what makes the model look at it anew.
    button.model.setScenePhase(Scene::Background);
    button.platform->record = RecordPermission::granted;
    button.model.setScenePhase(Scene::Active);
    QVERIFY(!button.voice.showSettings());
    QCOMPARE(button.model.failure(), QString());
    // The sheet goes back to offering a start and does not begin recording by itself.
    QCOMPARE(button.model.sheetContent(), QStringLiteral("start"));
    QVERIFY(button.voice.onDevice());
}

void VoiceButtonViewModelTests::disappearingAbandonsTheDictation() {
    Button button;
    button.model.tap();
    QCOMPARE(button.voice.draft().phase, Phase::recording);
    // Leaving the screen cancels recognition instead of finishing it, so no transcript follows,
    // and the empty scope frees the draft from the room.
    button.model.disappear();
    QCOMPARE(button.voice.draft().phase, Phase::ready);
    QCOMPARE(button.voice.draft().scope, QString());
    QVERIFY(button.platform->recognition->cancelled);
}

void VoiceButtonViewModelTests::anotherScopeAbandonsTheDictation() {
    Button button;
    button.model.tap();
    QCOMPARE(button.voice.draft().phase, Phase::recording);
    // A dictation belongs to the scope it began in. Changing the scope drops it, so its words
    // cannot land in another conversation, and the next tap records for the new one.
    button.model.setScope(QStringLiteral("!room:example|$thread"));
    QCOMPARE(button.voice.draft().phase, Phase::ready);
    QVERIFY(!button.voice.started().isValid());
    button.model.tap();
    QCOMPARE(button.voice.draft().scope, QStringLiteral("!room:example|$thread"));
}

// Runs without a GUI application; the core event loop is enough for the QTRY checks.
QTEST_GUILESS_MAIN(VoiceButtonViewModelTests)
