/*
 * Drives SpeechInput through a scripted platform and checks what VoiceStatusViewModel shows and
 * when it hands over the text. A test starts with record(), delivers partial or final transcripts,
 * and then stops, interrupts or times out the draft; whatever the model applies is collected in
 * Bar::applied. A draft carries the scope it was recorded for, and a model with a different scope
 * leaves it alone. The time limits are not waited for: limitReached() is called directly.
 */
#include "Composer/VoiceStatusViewModelTests.h"

#include "Composer/VoiceStatusViewModel.h"
#include "Voice/ScriptedSpeechPlatform.h"

#include <QTest>

using Phase = SpeechDraft::Phase;
Q_DECLARE_METATYPE(SpeechDraft::Phase)

namespace {

// Differs from the scope used in anotherScopeIsNeverApplied only in what follows the bar.
const QString scope = QStringLiteral("!room:example|");

// One call of the model's apply callback. `send` is empty when the text is handed over without a
// request to send it.
struct Applied {
    QString text;
    std::optional<SpeechDraft::SendRequest> send;
};

// `voice` is built from `platform`, so it has to be declared after it. The apply callback captures
// `this`, so a Bar must stay where it was constructed.
struct Bar {
    std::shared_ptr<ScriptedSpeechPlatform> platform = std::make_shared<ScriptedSpeechPlatform>();
    SpeechInput voice{platform};
    VoiceStatusViewModel model;
    QList<Applied> applied;

    explicit Bar(const QString& barScope = scope) {
        // Both permissions are granted beforehand, since record() expects the recording phase
        // directly after start().
        platform->status = SpeechAuthorization::authorized;
        platform->record = RecordPermission::granted;
        model.setVoice(&voice);
        model.setScope(barScope);
        model.setApply([this](const QString& text, const auto& send) {
            applied.append({text, send});
        });
    }
    // Uses the room's `scope` whatever scope the model was given, which is how a test gets a draft
    // that is foreign to its model. start() needs the id of the draft that prepare() has just set
    // up.
    void record() {
        voice.prepare(SpeechLanguage::english, scope);
        voice.start(true, voice.draft().id());
        // A failed QCOMPARE returns only from this helper; the calling test is marked as failed
        // but runs on.
        QCOMPARE(voice.draft().phase, Phase::recording);
    }
};

} // namespace

void VoiceStatusViewModelTests::finishedTranscriptIsAppliedOnce_data() {
    QTest::addColumn<QString>("original");
    QTest::addColumn<bool>("sendPressed");
    QTest::addColumn<QString>("text");

    // A space joins the old text and the transcript unless the old text is empty or ends in a line
    // break: "note" becomes "note hello world", while "note\n" gets no space.
    QTest::newRow("into empty text") << "" << false << "hello world";
    QTest::newRow("after a letter") << "note" << true << "note hello world";
    QTest::newRow("after a line break") << "note\n" << true << "note\nhello world";
}

void VoiceStatusViewModelTests::finishedTranscriptIsAppliedOnce() {
    QFETCH(QString, original);
    QFETCH(bool, sendPressed);
    Bar bar;
    // The text already in the composer, which the transcript is appended to.
    bar.model.setProperty("original", original);
    bar.record();
    bar.platform->deliver(QStringLiteral("hello"), false);
    const SpeechDraft::SendRequest send{SendRoute::message(), QStringLiteral("TX-1")};
    bar.voice.stop(sendPressed ? std::optional(send) : std::nullopt);
    // Stopping alone applies nothing. The partial "hello" waits for the final transcript, which
    // replaces it instead of being added to it.
    QVERIFY(bar.applied.isEmpty());
    bar.platform->deliver(QStringLiteral("hello world"), true);
    QCOMPARE(bar.applied.size(), 1);
    QTEST(bar.applied.first().text, "text");
    QCOMPARE(bar.applied.first().send, sendPressed ? std::optional(send) : std::nullopt);
    // Applying empties the draft: it is ready again and has lost its scope, so it can't be applied
    // a second time.
    QCOMPARE(bar.voice.draft().phase, Phase::ready);
    QCOMPARE(bar.voice.draft().scope, QString());
    // Another look at the emptied draft finds nothing to apply.
    bar.voice.setPresented(true);
    bar.voice.setPresented(false);
    QCOMPARE(bar.applied.size(), 1);
    QVERIFY(!bar.model.visible());
}

void VoiceStatusViewModelTests::anotherScopeIsNeverApplied() {
    Bar bar(QStringLiteral("!room:example|$thread"));
    bar.record();
    QVERIFY(!bar.model.recording());
    bar.platform->deliver(QStringLiteral("hello"), true);
    QVERIFY(bar.applied.isEmpty());
    // The model belongs to a thread and the draft to the room, so the finished text is neither
    // applied nor lost: it stays in the draft for editing.
    QCOMPARE(bar.voice.draft().phase, Phase::editing);
    QCOMPARE(bar.voice.draft().text, QStringLiteral("hello"));
}

void VoiceStatusViewModelTests::failureDisplay_data() {
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("presented");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("takeable");
    QTest::addColumn<QString>("dismiss");
    QTest::addColumn<QString>("dismissName");
    QTest::addColumn<QString>("fragment");

    // The dismiss button follows the kept text: with none it closes the notice, with a fragment it
    // cancels the input.
    QTest::newRow("nothing kept") << "" << false << true << false << "关闭"
                                  << "关闭语音提示"
                                  << "";
    QTest::newRow("fragment kept") << "half said" << false << true << true << "取消"
                                   << "取消语音输入"
                                   << "half said";
    // With the sheet presented the model hides itself, its fragment and its failure, yet the
    // dismiss texts still follow the kept words.
    QTest::newRow("sheet up") << "half said" << true << false << false << "取消"
                              << "取消语音输入"
                              << "";
}

void VoiceStatusViewModelTests::failureDisplay() {
    QFETCH(QString, heard);
    QFETCH(bool, presented);
    Bar bar;
    bar.record();
    // With nothing heard no transcript is delivered at all, so the interruption meets a draft
    // without text.
    if (!heard.isEmpty())
        bar.platform->deliver(heard, false);
    bar.voice.interrupt();
    bar.voice.setPresented(presented);
    QTEST(bar.model.visible(), "visible");
    QTEST(bar.model.fragmentTakeable(), "takeable");
    QTEST(bar.model.dismissText(), "dismiss");
    QTEST(bar.model.dismissAccessibleName(), "dismissName");
    QTEST(bar.model.fragment(), "fragment");
    QCOMPARE(bar.model.failure(), presented ? QString()
                                  : heard.isEmpty()
                                      ? QStringLiteral("录音已中断，请重试。")
                                      : QStringLiteral("录音已中断，已保留部分转写文字。"));
    QVERIFY(bar.applied.isEmpty());
}

void VoiceStatusViewModelTests::fragmentIsTakenWithoutSending() {
    Bar bar;
    bar.model.setProperty("original", QStringLiteral("draft"));
    bar.record();
    bar.platform->deliver(QStringLiteral("part"), false);
    // The stop asks for a send, but the timeout comes before a final transcript. The fragment then
    // waits to be taken, and takeFragment() hands it over without the send request.
    bar.voice.stop(SpeechDraft::SendRequest{SendRoute::message(), QStringLiteral("TX-1")});
    bar.voice.timeout();
    QCOMPARE(bar.model.failure(), QStringLiteral("转写超时，请检查识别结果或重试。"));
    QVERIFY(bar.applied.isEmpty());
    bar.model.takeFragment();
    QCOMPARE(bar.applied.size(), 1);
    // The fragment is joined like a finished transcript, with a space after "draft".
    QCOMPARE(bar.applied.first().text, QStringLiteral("draft part"));
    QVERIFY(!bar.applied.first().send);
    QVERIFY(!bar.model.visible());
}

void VoiceStatusViewModelTests::dismissAbandons() {
    Bar bar;
    bar.record();
    bar.platform->deliver(QStringLiteral("part"), false);
    bar.voice.interrupt();
    QVERIFY(bar.model.visible());
    // Dismissing clears the failure and drops the partial text without calling the apply callback.
    bar.model.dismiss();
    QVERIFY(!bar.model.visible());
    QCOMPARE(bar.voice.draft().failure, std::optional<QString>());
    QVERIFY(bar.applied.isEmpty());
}

// One timer serves both phases, with 60 s for recording and 15 s for transcribing. The first
// limitReached() stops the recording, the second gives up waiting for the transcript.
void VoiceStatusViewModelTests::limits() {
    Bar bar;
    QVERIFY(!bar.model.limit().isActive());
    bar.record();
    QVERIFY(bar.model.recording());
    QVERIFY(bar.model.limit().isActive());
    QCOMPARE(bar.model.limit().interval(), 60'000);
    bar.platform->deliver(QStringLiteral("so far"), false);
    bar.model.limitReached();
    // The recording stops without a send; a fresh 15 s wait begins.
    QCOMPARE(bar.voice.draft().phase, Phase::transcribing);
    QVERIFY(!bar.voice.draft().pendingSend);
    // recording() covers the transcribing phase as well, so it stays true after the stop.
    QVERIFY(bar.model.recording());
    QVERIFY(bar.model.limit().isActive());
    QCOMPARE(bar.model.limit().interval(), 15'000);
    bar.model.limitReached();
    QCOMPARE(bar.voice.draft().failure,
             std::optional(QStringLiteral("转写超时，请检查识别结果或重试。")));
    // The timeout sets a failure but keeps the words heard so far.
    QCOMPARE(bar.voice.draft().text, QStringLiteral("so far"));
    QVERIFY(!bar.model.limit().isActive());
}

void VoiceStatusViewModelTests::limitActsOnlyOnItsPhase() {
    Bar bar;
    bar.record();
    // A final transcript that arrives during the recording ends it without a stop, and the timer
    // has to end with it.
    bar.platform->deliver(QStringLiteral("done"), true);
    QVERIFY(!bar.model.limit().isActive());
    bar.record();
    bar.voice.reset();
    QVERIFY(!bar.model.limit().isActive());
    // Stands for an expiry that comes after the reset: it must neither change the phase nor set a
    // failure.
    bar.model.limitReached();
    QCOMPARE(bar.voice.draft().phase, Phase::ready);
    QCOMPARE(bar.voice.draft().failure, std::optional<QString>());
}

void VoiceStatusViewModelTests::notifications_data() {
    QTest::addColumn<bool>("route");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<bool>("interrupts");

    // The type of the value counts as well as the number: an unsigned 1 interrupts, a signed 1 or
    // the text "1" does not. For the route the unsigned 2 counts in 32 and in 64 bits.
    QTest::newRow("interruption began") << false << QVariant(1U) << false << true;
    QTest::newRow("interruption ended") << false << QVariant(0U) << false << false;
    QTest::newRow("interruption as a signed number") << false << QVariant(1) << false << false;
    QTest::newRow("interruption as text")
        << false << QVariant(QStringLiteral("1")) << false << false;
    // An invalid QVariant stands for a notification that lacks the value.
    QTest::newRow("no key") << false << QVariant() << false << false;
    // Only a running recording is interrupted; after the stop the transcription goes on
    // undisturbed.
    QTest::newRow("began while transcribing") << false << QVariant(1U) << true << false;
    QTest::newRow("device lost") << true << QVariant(2U) << false << true;
    QTest::newRow("new device") << true << QVariant(1U) << false << false;
    QTest::newRow("device lost, 64 bit") << true << QVariant(qulonglong(2)) << false << true;
}

void VoiceStatusViewModelTests::notifications() {
    QFETCH(bool, route);
    QFETCH(QVariant, value);
    QFETCH(bool, stopFirst);
    QFETCH(bool, interrupts);
    Bar bar;
    bar.record();
    if (stopFirst)
        bar.voice.stop(std::nullopt);
    // Read after the optional stop, so a case without effect is compared with recording or
    // transcribing, whichever it had reached.
    const Phase before = bar.voice.draft().phase;
    if (route)
        emit bar.platform->routeChange(value);
    else
        emit bar.platform->interruption(value);
    // Nothing was heard before the notification, so an interrupted draft goes back to ready and
    // keeps only the failure text.
    QCOMPARE(bar.voice.draft().phase, interrupts ? Phase::ready : before);
    QCOMPARE(bar.voice.draft().failure,
             interrupts ? std::optional(QStringLiteral("录音已中断，请重试。")) : std::nullopt);
}

QTEST_GUILESS_MAIN(VoiceStatusViewModelTests)
