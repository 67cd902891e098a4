/*
 * Drives a SpeechInput through whole dictations against a scripted platform, so permissions, audio
 * input and recogniser results are set by fields and calls instead of a device. Each test builds
 * its own Recorder, adjusts the shared platform, then prepares, starts and delivers results by
 * hand, comparing the draft with the platform's counters. A dictation goes from ready through
 * requesting, recording and transcribing to editing, and falls back to ready when it fails with no
 * text. The _data functions supply the rows, with failure texts compared word for word.
 */
#include "Voice/SpeechInputTests.h"

#include "Voice/ScriptedSpeechPlatform.h"
#include "Voice/SpeechInput.h"

#include <QSignalSpy>
#include <QTest>

using Phase = SpeechDraft::Phase;
// Lets the data tables carry these types as columns. The macro specialises a Qt template, so it
// has to stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(SpeechDraft::Phase)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString scope = QStringLiteral("!room:example|");
// Typed on purpose: a row value must have its column's exact type, and a bare std::nullopt would
// not match std::optional<QString>.
const std::optional<QString> none;

// Wraps a literal for the optional columns. A plain literal would be streamed into the row as a
// QString, which is another type.
std::optional<QString> text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One dictation setup per test. platform must stay declared before voice, because members are
// initialised in declaration order and voice is built from it.
struct Recorder {
    std::shared_ptr<ScriptedSpeechPlatform> platform = std::make_shared<ScriptedSpeechPlatform>();
    SpeechInput voice{platform};

    // Both permissions start as granted, so a test that changes nothing can record, and a refusal
    // comes from what the test itself sets.
    Recorder() {
        platform->status = SpeechAuthorization::authorized;
        platform->record = RecordPermission::granted;
    }
    void prepare(SpeechLanguage language = SpeechLanguage::english) {
        voice.prepare(language, scope);
    }
    //! Prepares and starts; waits until the start has finished its waits.
    void start(bool localOnly = true) {
        // The id is read after preparing, since a start with the id of an earlier draft is
        // ignored. If the platform holds its answers, this returns with the draft still in
        // requesting.
        prepare();
        voice.start(localOnly, voice.draft().id());
    }
    // For tests that begin in a running recording. It needs holdAnswers to be off, because the
    // phase is checked as soon as start returns.
    void record() {
        start();
        QCOMPARE(voice.draft().phase, Phase::recording);
    }
    // Both sides have to agree: the start time is cleared in SpeechInput and the tap is gone from
    // the platform.
    bool audioEnded() const { return !voice.started().isValid() && !platform->tap; }
};

} // namespace

// The recognizer column says whether prepare gets as far as creating a recogniser. A denied
// permission stops it before that; an undecided or restricted one and a missing microphone do not.
void SpeechInputTests::prepareRefusals_data() {
    QTest::addColumn<RecordPermission>("record");
    QTest::addColumn<SpeechAuthorization>("speech");
    QTest::addColumn<std::optional<QString>>("failure");
    QTest::addColumn<bool>("recognizer");
    QTest::addColumn<bool>("input");

    QTest::newRow("microphone refused")
        << RecordPermission::denied << SpeechAuthorization::authorized
        << text("请在系统设置中允许使用麦克风。") << false << true;
    // Fixes the order of the checks: with both denied, only the microphone text is shown.
    QTest::newRow("both refused, microphone first")
        << RecordPermission::denied << SpeechAuthorization::denied
        << text("请在系统设置中允许使用麦克风。") << false << true;
    QTest::newRow("speech refused") << RecordPermission::granted << SpeechAuthorization::denied
                                    << text("请在系统设置中允许语音识别。") << false << true;
    // Undecided is no failure yet, because the asking is left to start. The restricted row below
    // passes here too, and is reported only by start.
    QTest::newRow("undecided passes") << RecordPermission::undetermined
                                      << SpeechAuthorization::notDetermined << none << true << true;
    QTest::newRow("restricted passes")
        << RecordPermission::granted << SpeechAuthorization::restricted << none << true << true;
    // Nothing to allow: the language still says what it can do on the device.
    QTest::newRow("no microphone") << RecordPermission::granted << SpeechAuthorization::authorized
                                   << text("未找到麦克风，请连接麦克风后再试。") << true << false;
}

void SpeechInputTests::prepareRefusals() {
    QFETCH(RecordPermission, record);
    QFETCH(SpeechAuthorization, speech);
    QFETCH(bool, recognizer);
    QFETCH(bool, input);
    Recorder recorder;
    recorder.platform->record = record;
    recorder.platform->status = speech;
    recorder.platform->inputPresent = input;
    recorder.prepare(SpeechLanguage::english);
    // QTEST compares with the named column of the current row, which is why failure is not fetched
    // above.
    QTEST(recorder.voice.draft().failure, "failure");
    // In these rows settings are offered exactly when a denied permission kept the recogniser from
    // being made. A missing microphone also fails, but there is nothing to change in settings.
    QCOMPARE(recorder.voice.showSettings(), !recognizer);
    QCOMPARE(recorder.voice.onDevice(), recognizer);
    QCOMPARE(recorder.voice.draft().scope, scope);
    // Even a refused prepare takes the scope and stays in ready, so the user can try again in the
    // same place.
    QCOMPARE(recorder.voice.draft().phase, Phase::ready);
    // The platform records each locale a recogniser is requested for, so the size shows whether
    // one was requested at all, and the entry shows that English becomes en_US.
    QCOMPARE(recorder.platform->recognizerLocales.size(), recognizer ? 1U : 0U);
    if (recognizer)
        QCOMPARE(recorder.platform->recognizerLocales.front().name(), QStringLiteral("en_US"));
}

void SpeechInputTests::prepareOnlyWhenReady_data() {
    QTest::addColumn<Phase>("phase");

    QTest::newRow("recording") << Phase::recording;
    QTest::newRow("transcribing") << Phase::transcribing;
    QTest::newRow("editing") << Phase::editing;
}

// A prepare during a dictation must be ignored, or it would wipe text that is being spoken or
// edited.
void SpeechInputTests::prepareOnlyWhenReady() {
    QFETCH(Phase, phase);
    Recorder recorder;
    recorder.record();
    // From recording, a stop leads to transcribing and a final result leads to editing. The
    // recording row takes neither step.
    if (phase == Phase::transcribing)
        recorder.voice.stop(std::nullopt);
    if (phase == Phase::editing)
        recorder.platform->deliver(QStringLiteral("done"), true);
    QCOMPARE(recorder.voice.draft().phase, phase);
    const SpeechDraft before = recorder.voice.draft();
    // Language and scope both differ from the ones in use, so a prepare that got through would
    // show in the comparison of the whole draft.
    recorder.voice.prepare(SpeechLanguage::chinese, QStringLiteral("!other:example|"));
    QCOMPARE(recorder.voice.draft(), before);
    QVERIFY(recorder.voice.onDevice());
}

// Each row breaks one thing, named by change. sessionTouched is true for the rows that fail only
// once the audio session has been asked to activate; the others must fail before that.
void SpeechInputTests::startFailures_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<std::optional<QString>>("failure");
    QTest::addColumn<bool>("showSettings");
    QTest::addColumn<bool>("sessionTouched");

    QTest::newRow("no recogniser")
        << "recognizer" << text("当前语言不支持语音识别，请切换语言。") << false << false;
    QTest::newRow("no microphone")
        << "input" << text("未找到麦克风，请连接麦克风后再试。") << false << false;
    QTest::newRow("restricted") << "restricted" << text("此设备已限制语音识别，可继续输入文字。")
                                << false << false;
    QTest::newRow("speech refused")
        << "speechDenied" << text("请在系统设置中允许语音识别。") << true << false;
    // An answer that is still undecided counts as a refusal here, while prepare lets the undecided
    // state pass.
    QTest::newRow("speech undecided")
        << "speechUndecided" << text("请在系统设置中允许语音识别。") << true << false;
    QTest::newRow("microphone refused")
        << "microphone" << text("请在系统设置中允许使用麦克风。") << true << false;
    QTest::newRow("recogniser unavailable")
        << "unavailable" << text("语音识别暂不可用，请重试或输入文字。") << false << false;
    // The test starts with localOnly set, so a recogniser that cannot work on the device is
    // refused before any audio is touched.
    QTest::newRow("on device required")
        << "offDevice" << text("本地转写暂不可用，未开始录音。") << false << false;
    QTest::newRow("session fails")
        << "session" << text("无法开始录音，请检查麦克风。") << false << true;
    QTest::newRow("no sample rate")
        << "rate" << text("无法开始录音，请检查麦克风。") << false << true;
    QTest::newRow("no channels") << "channels" << text("无法开始录音，请检查麦克风。") << false
                                 << true;
    QTest::newRow("engine does not start")
        << "engine" << text("无法开始录音，请检查麦克风。") << false << true;
}

void SpeechInputTests::startFailures() {
    QFETCH(QString, change);
    QFETCH(bool, sessionTouched);
    Recorder recorder;
    ScriptedSpeechPlatform& platform = *recorder.platform;
    // Every flag assigned from a comparison stays true except in the row that names it, so the
    // rows do not mix.
    platform.hasRecognizer = change != QLatin1String("recognizer");
    // The stored status remains authorized from the Recorder constructor. These rows change only
    // the answer to the request, so they show that start goes by the answer.
    if (change == QLatin1String("restricted"))
        platform.authorizationAnswer = SpeechAuthorization::restricted;
    if (change == QLatin1String("speechDenied"))
        platform.authorizationAnswer = SpeechAuthorization::denied;
    if (change == QLatin1String("speechUndecided"))
        platform.authorizationAnswer = SpeechAuthorization::notDetermined;
    platform.recordAnswer = change != QLatin1String("microphone");
    platform.inputPresent = change != QLatin1String("input");
    platform.available = change != QLatin1String("unavailable");
    platform.onDevice = change != QLatin1String("offDevice");
    platform.sessionActivates = change != QLatin1String("session");
    // With a rate or channel count of zero the session is already active, so this failure also has
    // to undo the activation.
    if (change == QLatin1String("rate"))
        platform.format.sampleRate = 0;
    if (change == QLatin1String("channels"))
        platform.format.channels = 0;
    platform.engineStarts = change != QLatin1String("engine");
    recorder.prepare();
    // Kept to show below that a failed start replaces the draft's id. A repeated start with the
    // old id then does nothing.
    const QUuid prepared = recorder.voice.draft().id();
    recorder.voice.start(true, prepared);
    const SpeechDraft& draft = recorder.voice.draft();
    QTEST(draft.failure, "failure");
    QTEST(recorder.voice.showSettings(), "showSettings");
    QCOMPARE(draft.phase, Phase::ready);
    QVERIFY(draft.id() != prepared);
    QCOMPARE(draft.scope, scope);
    QCOMPARE(platform.activations, sessionTouched ? 1 : 0);
    // A session that failed to activate is not deactivated: "session" gives one activation and no
    // deactivation, while "rate", "channels" and "engine" give one of each.
    QCOMPARE(platform.deactivations, change == QLatin1String("session") ? 0 : platform.activations);
    QVERIFY(recorder.audioEnded());
    QVERIFY(!platform.recognition);
}

// The request is bound to the device whenever the recogniser can work there, even if the caller
// allows otherwise. The fourth combination, local only without that ability, is the "on device
// required" row of startFailures.
void SpeechInputTests::startRecords_data() {
    QTest::addColumn<bool>("localOnly");
    QTest::addColumn<bool>("onDevice");
    QTest::addColumn<bool>("requiresOnDevice");

    QTest::newRow("on device only") << true << true << true;
    QTest::newRow("allowed away, kept on device") << false << true << true;
    QTest::newRow("allowed away, away") << false << false << false;
}

void SpeechInputTests::startRecords() {
    QFETCH(bool, localOnly);
    QFETCH(bool, onDevice);
    Recorder recorder;
    recorder.platform->onDevice = onDevice;
    // Set beforehand so that the check after the start proves that starting clears it.
    recorder.voice.setPresented(true);
    // Used only as an address to compare with, never read, so it does not matter whether the old
    // waveform still exists after the start.
    SpeechWaveform* before = recorder.voice.waveform();
    QSignalSpy waveform(&recorder.voice, &SpeechInput::waveformChanged);
    recorder.start(localOnly);
    QCOMPARE(recorder.voice.draft().phase, Phase::recording);
    QCOMPARE(recorder.voice.draft().failure, none);
    QVERIFY(recorder.voice.started().isValid());
    QVERIFY(!recorder.voice.presented());
    QCOMPARE(waveform.count(), 1);
    QVERIFY(recorder.voice.waveform() != before);
    // A new recording begins with 40 bars at the resting height of 2.0, with nothing left from an
    // earlier one.
    QCOMPARE(recorder.voice.waveform()->heights(), QList<double>(40, 2.0));
    QVERIFY(recorder.platform->tap);
    QCOMPARE(recorder.platform->activations, 1);
    QVERIFY(recorder.platform->recognition);
    QTEST(recorder.platform->recognition->request->requiresOnDeviceRecognition, "requiresOnDevice");
    QVERIFY(recorder.platform->recognition->request->reportsPartialResults);
}

// Preparing twice gives two ids. A start that still carries the first must leave the second draft
// unchanged and create no audio engine.
void SpeechInputTests::startForAnotherDictationDoesNothing() {
    Recorder recorder;
    recorder.prepare();
    const QUuid first = recorder.voice.draft().id();
    recorder.prepare();
    const SpeechDraft second = recorder.voice.draft();
    recorder.voice.start(true, first);
    QCOMPARE(recorder.voice.draft(), second);
    QCOMPARE(recorder.platform->engines, 0);
}

// start asks two questions in turn, speech and then microphone. The number says how many are
// answered before the reset, and so which question is open when it comes.
void SpeechInputTests::resetWhileAsking_data() {
    QTest::addColumn<int>("answersBeforeReset");

    QTest::newRow("while asking for speech") << 0;
    QTest::newRow("while asking for the microphone") << 1;
}

void SpeechInputTests::resetWhileAsking() {
    QFETCH(int, answersBeforeReset);
    Recorder recorder;
    // Holds the start at its first question until answer() is called, which gives the test a
    // moment to reset in between.
    recorder.platform->holdAnswers = true;
    recorder.start();
    QCOMPARE(recorder.voice.draft().phase, Phase::requesting);
    if (answersBeforeReset == 1) {
        recorder.platform->answer();
        // Now the microphone is asked for, still in requesting.
        QTRY_COMPARE(recorder.platform->asked, 2);
        QCOMPARE(recorder.voice.draft().phase, Phase::requesting);
    }
    recorder.voice.reset();
    const SpeechDraft fresh = recorder.voice.draft();
    recorder.platform->answer();
    // Waits until the late answer has really arrived; without this the checks below could pass
    // just because nothing had happened yet.
    QTRY_COMPARE(recorder.platform->answers, answersBeforeReset + 1);
    // The abandoned start must ask nothing further. With 0 answers before the reset, one question
    // was asked and the microphone is never requested; with 1, the count stays at 2.
    QCOMPARE(recorder.platform->asked, answersBeforeReset + 1);
    QCOMPARE(recorder.voice.draft(), fresh);
    QCOMPARE(recorder.platform->engines, 0);
    QCOMPARE(recorder.platform->activations, 0);
}

// partial is heard first, unless empty, and last is the result being tested. kind tells how last
// is delivered, and ended whether that result finishes the dictation.
void SpeechInputTests::results_data() {
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<QString>("partial");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("failure");
    QTest::addColumn<bool>("ended");

    QTest::newRow("partial") << false << ""
                             << "hello"
                             << "partial" << Phase::recording << "hello" << none << false;
    // Blank means empty after trimming: a single space must not wipe the "hello" already heard.
    QTest::newRow("blank partial") << false << "hello"
                                   << " "
                                   << "partial" << Phase::recording << "hello" << none << false;
    QTest::newRow("partial while transcribing")
        << true << ""
        << "hello"
        << "partial" << Phase::transcribing << "hello" << none << false;
    QTest::newRow("final while recording")
        << false << "hello"
        << "hello world"
        << "final" << Phase::editing << "hello world" << none << true;
    QTest::newRow("final while transcribing")
        << true << ""
        << "hello"
        << "final" << Phase::editing << "hello" << none << true;
    // A final text wins over an error that comes with it: the draft is edited with no failure.
    QTest::newRow("final with an error")
        << true << ""
        << "hello"
        << "finalError" << Phase::editing << "hello" << none << true;
    QTest::newRow("blank final") << false << ""
                                 << ""
                                 << "final" << Phase::ready << ""
                                 << text("未识别到文字，可以重试。") << true;
    // Kept text decides the phase after a failure. Here "hello" leads to editing with a failure
    // text, while the row above has nothing to keep and returns to ready.
    QTest::newRow("blank final after text")
        << true << "hello"
        << ""
        << "final" << Phase::editing << "hello" << text("未收到完整转写，已保留部分文字。") << true;
    QTest::newRow("error without result")
        << false << ""
        << ""
        << "nothing" << Phase::ready << "" << text("转写中断，请检查识别结果或重试。") << true;
    // The text that comes with the error is taken first, so "hello there" replaces "hello" before
    // the failure is set.
    QTest::newRow("error with a partial") << true << "hello"
                                          << "hello there"
                                          << "partialError" << Phase::editing << "hello there"
                                          << text("转写中断，请检查识别结果或重试。") << true;
}

void SpeechInputTests::results() {
    QFETCH(bool, stopFirst);
    QFETCH(QString, partial);
    QFETCH(QString, last);
    QFETCH(QString, kind);
    QFETCH(bool, ended);
    Recorder recorder;
    recorder.record();
    ScriptedSpeechPlatform& platform = *recorder.platform;
    if (!partial.isEmpty())
        platform.deliver(partial, false);
    if (stopFirst)
        recorder.voice.stop(std::nullopt);
    // Held here so that its cancelled flag can still be read after the result has ended the
    // dictation.
    const std::shared_ptr<ScriptedSpeechPlatform::Recognition> recognition = platform.recognition;
    // "nothing" passes no result at all, only an error. Otherwise the start of kind gives the
    // final flag and its end the error flag: "finalError" sets both, "partialError" just the
    // error.
    if (kind == QLatin1String("nothing"))
        platform.deliverNothing(true);
    else
        platform.deliver(last, kind.startsWith(QLatin1String("final")),
                         kind.endsWith(QLatin1String("Error")));
    QTEST(recorder.voice.draft().phase, "phase");
    QTEST(recorder.voice.draft().text, "text");
    QTEST(recorder.voice.draft().failure, "failure");
    // Only the end of the dictation cancels the recognition. A stop alone closes the audio but
    // leaves it running, as in "partial while transcribing".
    QCOMPARE(recognition->cancelled, ended);
    QCOMPARE(recorder.audioEnded(), ended || stopFirst);
    // The session is released once, even if a stop is followed by a final result: "final while
    // transcribing" still counts 1.
    QCOMPARE(platform.deactivations, ended || stopFirst ? 1 : 0);
}

// A send asked for at the stop has to wait in the draft until the final text is there, so it must
// survive both further stops and the final result.
void SpeechInputTests::stopKeepsTheSendRequest() {
    Recorder recorder;
    recorder.record();
    const SpeechDraft::SendRequest send{SendRoute::message(), QStringLiteral("TX-1")};
    recorder.voice.stop(send);
    QCOMPARE(recorder.voice.draft().phase, Phase::transcribing);
    QCOMPARE(recorder.voice.draft().pendingSend, std::optional(send));
    QVERIFY(recorder.audioEnded());
    // The recogniser still owes the final text, so the stop must not cancel it.
    QVERIFY(!recorder.platform->recognition->cancelled);
    // A second stop neither replaces nor drops it.
    recorder.voice.stop(SpeechDraft::SendRequest{SendRoute::message(), QStringLiteral("TX-2")});
    recorder.voice.stop(std::nullopt);
    QCOMPARE(recorder.voice.draft().pendingSend, std::optional(send));
    recorder.platform->deliver(QStringLiteral("send this"), true);
    QCOMPARE(recorder.voice.draft().phase, Phase::editing);
    QCOMPARE(recorder.voice.draft().pendingSend, std::optional(send));
}

void SpeechInputTests::failureAfterStopDropsTheSend_data() {
    QTest::addColumn<QString>("ending");

    QTest::newRow("blank final") << "blank";
    QTest::newRow("recogniser error") << "error";
    QTest::newRow("time-out") << "timeout";
}

// Once transcribing fails, the text may be incomplete. The heard "part" stays for editing, but the
// waiting send is dropped so that it does not go out by itself.
void SpeechInputTests::failureAfterStopDropsTheSend() {
    QFETCH(QString, ending);
    Recorder recorder;
    recorder.record();
    recorder.platform->deliver(QStringLiteral("part"), false);
    recorder.voice.stop(SpeechDraft::SendRequest{SendRoute::message(), QStringLiteral("TX-1")});
    if (ending == QLatin1String("blank"))
        recorder.platform->deliver(QString(), true);
    else if (ending == QLatin1String("error"))
        recorder.platform->deliverNothing(true);
    else
        recorder.voice.timeout();
    QVERIFY(recorder.voice.draft().failure);
    QVERIFY(!recorder.voice.draft().pendingSend);
    QCOMPARE(recorder.voice.draft().phase, Phase::editing);
    QCOMPARE(recorder.voice.draft().text, QStringLiteral("part"));
}

// The two operations belong to different phases: interrupt acts only while recording and timeout
// only while transcribing. In the other phase each leaves the draft and the recognition alone.
void SpeechInputTests::interruptAndTimeout_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("stopFirst");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<Phase>("phase");
    QTest::addColumn<std::optional<QString>>("failure");

    QTest::newRow("interrupt, nothing heard")
        << "interrupt" << false << "" << Phase::ready << text("录音已中断，请重试。");
    QTest::newRow("interrupt, part heard") << "interrupt" << false << "part" << Phase::editing
                                           << text("录音已中断，已保留部分转写文字。");
    QTest::newRow("interrupt while transcribing")
        << "interrupt" << true << "part" << Phase::transcribing << none;
    QTest::newRow("time-out while transcribing") << "timeout" << true << "part" << Phase::editing
                                                 << text("转写超时，请检查识别结果或重试。");
    QTest::newRow("time-out, nothing heard")
        << "timeout" << true << "" << Phase::ready << text("转写超时，请检查识别结果或重试。");
    QTest::newRow("time-out while recording")
        << "timeout" << false << "part" << Phase::recording << none;
}

void SpeechInputTests::interruptAndTimeout() {
    QFETCH(QString, operation);
    QFETCH(bool, stopFirst);
    QFETCH(QString, heard);
    QFETCH(std::optional<QString>, failure);
    Recorder recorder;
    recorder.record();
    if (!heard.isEmpty())
        recorder.platform->deliver(heard, false);
    if (stopFirst)
        recorder.voice.stop(std::nullopt);
    if (operation == QLatin1String("interrupt"))
        recorder.voice.interrupt();
    else
        recorder.voice.timeout();
    QTEST(recorder.voice.draft().phase, "phase");
    // Compared through the fetched value, because failure also tells the checks below whether the
    // operation took effect.
    QCOMPARE(recorder.voice.draft().failure, failure);
    QCOMPARE(recorder.voice.draft().text, heard);
    QCOMPARE(recorder.platform->recognition->cancelled, failure.has_value());
    // "interrupt while transcribing" has no failure, yet the audio has ended because of the stop
    // before it; its recognition must still be running.
    QCOMPARE(recorder.audioEnded(), failure.has_value() || stopFirst);
}

void SpeechInputTests::lateResultsAreIgnored_data() {
    QTest::addColumn<QString>("before");

    QTest::newRow("after reset") << "reset";
    QTest::newRow("after the transcript was taken") << "taken";
    QTest::newRow("after a time-out") << "timeout";
}

void SpeechInputTests::lateResultsAreIgnored() {
    QFETCH(QString, before);
    Recorder recorder;
    recorder.record();
    // Kept because a new recording gives the platform another recognition, and the late results
    // have to come from this one.
    const std::shared_ptr<ScriptedSpeechPlatform::Recognition> recognition =
        recorder.platform->recognition;
    if (before == QLatin1String("reset")) {
        recorder.voice.reset();
    } else if (before == QLatin1String("taken")) {
        recorder.platform->deliver(QStringLiteral("done"), true);
        // The transcript is taken from a copy and then written back, since draft() offers no way
        // here to change the draft in place.
        SpeechDraft draft = recorder.voice.draft();
        QVERIFY(draft.takeTranscript(scope, QString(), false));
        recorder.voice.setDraft(draft);
    } else {
        recorder.voice.stop(std::nullopt);
        recorder.voice.timeout();
    }
    QCOMPARE(recorder.voice.showSettings(), false);
    const SpeechDraft settled = recorder.voice.draft();
    // A new recording is running meanwhile; the late result must not end it.
    if (before != QLatin1String("timeout")) {
        // Possible because both rows leave the draft in ready, where prepare is accepted. The
        // time-out row skips this, so that its late result meets the draft with the failure in it.
        recorder.record();
    }
    const SpeechDraft current = recorder.voice.draft();
    const int stopped = recorder.platform->enginesStopped;
    // Calls the old handler directly instead of using deliver. A final result and an error would
    // each end a recording if they were accepted, so both are tried.
    recognition->handler(SpeechRecognitionResult{QStringLiteral("late"), true}, false);
    recognition->handler(std::nullopt, true);
    QCOMPARE(recorder.voice.draft(), current);
    // Catches a late result that leaves the draft alone but still stops the new recording's
    // engine.
    QCOMPARE(recorder.platform->enginesStopped, stopped);
    if (before == QLatin1String("timeout"))
        QCOMPARE(current, settled);
}

void SpeechInputTests::tapFeedsRequestAndMeter() {
    Recorder recorder;
    recorder.record();
    // 16384 is half of the 32768 that a 16-bit sample can reach, which gives the level of 0.5 used
    // below.
    const std::vector<qint16> loud(1024, 16384);
    recorder.platform->tap(SpeechAudioBuffer{loud, 16000});
    // An empty buffer must add nothing: take() returns just the loud samples, and the last bar
    // stays the loud one.
    recorder.platform->tap(SpeechAudioBuffer{{}, 16000});
    const std::shared_ptr<SpeechAudioRequest> request = recorder.platform->recognition->request;
    QCOMPARE(request->take(), std::optional(loud));
    // 1024 frames at 16 kHz are 0.064 s: one bar at level 0.5, full height.
    QTRY_COMPARE(recorder.voice.waveform()->heights().last(), 22.0);
    // One buffer makes one bar, so the other 39 must not be at this height.
    QCOMPARE(recorder.voice.waveform()->heights().count(22.0), 1);
}

// With a prepared draft and no recording, stop, interrupt and timeout must not even signal a
// change. This lets them be called without checking the phase first.
void SpeechInputTests::endAudioWithNothingRunning() {
    Recorder recorder;
    recorder.prepare();
    QSignalSpy draft(&recorder.voice, &SpeechInput::draftChanged);
    recorder.voice.stop(std::nullopt);
    recorder.voice.interrupt();
    recorder.voice.timeout();
    // Counted before the reset, which does change the draft by clearing its scope.
    QCOMPARE(draft.count(), 0);
    recorder.voice.setPresented(true);
    recorder.voice.reset();
    QCOMPARE(recorder.voice.draft().scope, QString());
    QVERIFY(!recorder.voice.presented());
    QVERIFY(!recorder.voice.onDevice());
    // No session was activated, so the reset must not release one.
    QCOMPARE(recorder.platform->deactivations, 0);
    QVERIFY(!recorder.voice.started().isValid());
}

// Runs the slots with a QCoreApplication: the waiting checks get an event loop, and no window
// system is needed.
QTEST_GUILESS_MAIN(SpeechInputTests)
