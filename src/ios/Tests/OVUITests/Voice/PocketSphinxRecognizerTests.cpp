/*
 * Runs the recogniser on spoken sentences stored as wave files, first directly through an audio
 * request and then through SpeechInput with a file as its audio input. The fixtures are made once
 * in initTestCase, and the later tests read them by name. Transcripts are judged by how many words
 * they share with the spoken sentence, so a few misheard words do not fail a test. Results arrive
 * while the event loop runs, so the tests wait for them with generous timeouts.
 */
#include "Voice/PocketSphinxRecognizerTests.h"

#include "Voice/AudioFileEngine.h"
#include "Voice/PocketSphinxRecognizer.h"
#include "Voice/SpeechFixtures.h"
#include "Voice/SpeechInput.h"
#include "Voice/SystemSpeechPlatform.h"

#include <QSignalSpy>
#include <QTest>

using Phase = SpeechDraft::Phase;

namespace {

//! The words of the sentence that the transcript also has.
QStringList sharedWords(const QString& transcript, const QString& sentence) {
    // Only the transcript is put in lower case, so a sentence has to be in lower case already for
    // its words to match. A repeated word counts once: the sentence "the cat the dog" against the
    // transcript "the dog" gives two shared words.
    const QStringList heard = transcript.toLower().split(u' ', Qt::SkipEmptyParts);
    QStringList shared;
    for (const QString& word : sentence.split(u' ', Qt::SkipEmptyParts)) {
        if (heard.contains(word) && !shared.contains(word))
            shared.append(word);
    }
    return shared;
}

// Gathers what the recogniser's handler is called with. Calls that come after the final result are
// counted apart, since there must be none.
struct Results {
    QList<SpeechRecognitionResult> partial;
    std::optional<SpeechRecognitionResult> final;
    bool error = false;
    int afterFinal = 0;
};

//! Feeds the file to the request in the tap's buffer size, then ends the audio.
void feed(SpeechAudioRequest& request, const WaveAudio& audio) {
    // 2500 samples would go out as 1024, 1024 and 452; taking the smaller end keeps the last slice
    // inside the vector.
    for (std::size_t at = 0; at < audio.samples.size(); at += 1024) {
        const std::size_t end = std::min(audio.samples.size(), at + 1024);
        request.append({{audio.samples.begin() + static_cast<std::ptrdiff_t>(at),
                         audio.samples.begin() + static_cast<std::ptrdiff_t>(end)},
                        audio.sampleRate});
    }
    request.endAudio();
}

} // namespace

void PocketSphinxRecognizerTests::initTestCase() {
    // Qt Test runs no test function when initTestCase fails, so the others can rely on the
    // fixtures being there.
    QVERIFY(m_folder.isValid());
    m_fixtures = makeSpeechFixtures(m_folder);
    QVERIFY2(!m_fixtures.isEmpty(), "espeak-ng and sox make the fixtures");
}

void PocketSphinxRecognizerTests::recognisesEnglish_data() {
    QTest::addColumn<QString>("name");

    QTest::newRow("coffee") << "coffee";
    QTest::newRow("thanks") << "thanks";
}

void PocketSphinxRecognizerTests::recognisesEnglish() {
    QFETCH(QString, name);
    const std::optional<WaveAudio> audio =
        WaveAudio::read(QDir(m_fixtures).filePath(name + QStringLiteral(".wav")));
    QVERIFY(audio);
    QCOMPARE(audio->sampleRate, 16000.0);
    PocketSphinxRecognizer recognizer;
    QVERIFY(recognizer.available());
    QVERIFY(recognizer.supportsOnDeviceRecognition());
    auto request = std::make_shared<SpeechAudioRequest>();
    request->reportsPartialResults = true;
    Results results;
    // The handler refers to the local results, so the task is declared after them and is destroyed
    // before they are.
    const std::unique_ptr<SpeechRecognitionTask> task = recognizer.recognize(
        request, [&results](std::optional<SpeechRecognitionResult> result, bool error) {
            // An error in any call sticks, even when later calls report none.
            results.error = results.error || error;
            // This branch comes first so that a call after the final result is counted whatever it
            // holds, instead of being filed as another result.
            if (results.final)
                ++results.afterFinal;
            else if (result && result->final)
                results.final = result;
            else if (result)
                results.partial.append(*result);
        });
    feed(*request, *audio);
    QTRY_VERIFY_WITH_TIMEOUT(results.final, 60'000);
    QVERIFY(!results.error);
    QVERIFY2(!results.partial.isEmpty(), "partial results come before the final one");
    const QStringList shared = sharedWords(results.final->text, spokenSentence(name));
    QVERIFY2(shared.size() >= 3, qPrintable(results.final->text));
    // One more turn of the event loop lets a call queued behind the final result arrive before the
    // count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(results.afterFinal, 0);
}

void PocketSphinxRecognizerTests::cancelledTaskDeliversNothing() {
    const std::optional<WaveAudio> audio =
        WaveAudio::read(QDir(m_fixtures).filePath(QStringLiteral("coffee.wav")));
    QVERIFY(audio);
    PocketSphinxRecognizer recognizer;
    auto request = std::make_shared<SpeechAudioRequest>();
    request->reportsPartialResults = true;
    int delivered = 0;
    std::unique_ptr<SpeechRecognitionTask> task =
        recognizer.recognize(request, [&delivered](auto, bool) { ++delivered; });
    feed(*request, *audio);
    // The test does not turn the event loop between the feed and the cancel, so a result posted to
    // it by then is still queued and must be dropped.
    task->cancel();
    // A second recognition of the same audio finishing shows the worker had time to post.
    auto second = std::make_shared<SpeechAudioRequest>();
    bool finished = false;
    const std::unique_ptr<SpeechRecognitionTask> other = recognizer.recognize(
        second, [&finished](std::optional<SpeechRecognitionResult> result, bool) {
            // Stays true once set, so a later call cannot undo it while the wait is polling.
            finished = finished || (result && result->final);
        });
    feed(*second, *audio);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 60'000);
    QCOMPARE(delivered, 0);
}

// The folder no-model is never created, so the recogniser gets a path without a model. The default
// one is checked as well, to show that it is the path that makes the difference.
void PocketSphinxRecognizerTests::missingModelIsUnavailable() {
    const PocketSphinxRecognizer recognizer(m_folder.filePath(QStringLiteral("no-model")));
    QVERIFY(!recognizer.available());
    QVERIFY(PocketSphinxRecognizer().available());
}

void PocketSphinxRecognizerTests::recorderTranscribesAFile() {
    auto platform = std::make_shared<SystemSpeechPlatform>();
    platform->useAudioFile(QDir(m_fixtures).filePath(QStringLiteral("thanks.wav")), false);
    SpeechInput voice(platform);
    // The spy is attached before the recording starts, so the end of the file cannot pass unseen.
    QSignalSpy ended(platform.get(), &SystemSpeechPlatform::audioFileEnded);
    QList<QString> texts;
    // The signal can come without new text, so a text is kept only when it differs from the last
    // one: "a", "a", "ab" leave two entries.
    connect(&voice, &SpeechInput::draftChanged, this, [&] {
        if (texts.isEmpty() || texts.last() != voice.text())
            texts.append(voice.text());
    });
    voice.prepare(SpeechLanguage::english, QStringLiteral("!room:example|"));
    QVERIFY(voice.onDevice());
    voice.start(true, voice.draft().id());
    QCOMPARE(voice.draft().phase, Phase::recording);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30'000);
    // The meter moved with the spoken audio.
    QVERIFY(voice.waveform()->heights().count(2.0) < 40);
    // Stopping without a send request moves the draft to transcribing; it reaches editing later,
    // when the recogniser has finished.
    voice.stop(std::nullopt);
    QCOMPARE(voice.draft().phase, Phase::transcribing);
    QTRY_COMPARE_WITH_TIMEOUT(voice.draft().phase, Phase::editing, 60'000);
    QCOMPARE(voice.draft().failure, std::optional<QString>());
    const QStringList shared = sharedWords(voice.text(), spokenSentence(QStringLiteral("thanks")));
    QVERIFY2(shared.size() >= 3, qPrintable(voice.text()));
    QVERIFY2(texts.size() >= 2, "partial transcripts showed before the final one");
}

void PocketSphinxRecognizerTests::recorderStopsAndSendsWithTheTranscript() {
    auto platform = std::make_shared<SystemSpeechPlatform>();
    platform->useAudioFile(QDir(m_fixtures).filePath(QStringLiteral("coffee.wav")), false);
    SpeechInput voice(platform);
    QSignalSpy ended(platform.get(), &SystemSpeechPlatform::audioFileEnded);
    voice.prepare(SpeechLanguage::english, QStringLiteral("!room:example|"));
    voice.start(true, voice.draft().id());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30'000);
    const SpeechDraft::SendRequest send{SendRoute::message(), QStringLiteral("TX-9")};
    voice.stop(send);
    QTRY_COMPARE_WITH_TIMEOUT(voice.draft().phase, Phase::editing, 60'000);
    // The send request outlives the wait for the transcript and is still pending once the text can
    // be taken.
    QCOMPARE(voice.draft().pendingSend, std::optional(send));
    // Taking the transcript empties the draft it is called on, so the test works on a copy and the
    // recorder's draft keeps its state.
    SpeechDraft draft = voice.draft();
    // The scope has to equal the one given to prepare, or nothing is returned. The transcript is
    // joined to the composer's text with a blank, so "Note:" becomes "Note: " followed by the
    // words.
    const std::optional<QString> text =
        draft.takeTranscript(QStringLiteral("!room:example|"), QStringLiteral("Note:"), false);
    QVERIFY(text);
    QVERIFY2(text->startsWith(QStringLiteral("Note: ")), qPrintable(*text));
}

void PocketSphinxRecognizerTests::chineseHasNoRecognizer_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("locale");

    // Both rows come out as Chinese: the first by choice in spite of an English default locale,
    // the second because the system language follows a Chinese one.
    QTest::newRow("Chinese") << int(SpeechLanguage::chinese) << "en_US";
    QTest::newRow("system language in Chinese") << int(SpeechLanguage::system) << "zh_CN";
}

void PocketSphinxRecognizerTests::chineseHasNoRecognizer() {
    QFETCH(int, language);
    QFETCH(QString, locale);
    // A default-constructed QLocale is a copy of the current default, which makes it the value to
    // put back.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    auto platform = std::make_shared<SystemSpeechPlatform>();
    platform->useAudioFile(QDir(m_fixtures).filePath(QStringLiteral("coffee.wav")), false);
    SpeechInput voice(platform);
    voice.prepare(SpeechLanguage(SpeechLanguage::Value(language)),
                  QStringLiteral("!room:example|"));
    // Put back before the first check, because a failing check returns at once and would leave the
    // changed locale to the tests that follow.
    QLocale::setDefault(before);
    QVERIFY(!voice.onDevice());
    voice.start(false, voice.draft().id());
    // There is no wait here: without a recogniser, start has already gone back to ready with its
    // failure when it returns.
    QCOMPARE(voice.draft().phase, Phase::ready);
    QCOMPARE(voice.draft().failure,
             std::optional(QStringLiteral("当前语言不支持语音识别，请切换语言。")));
    QVERIFY(!voice.started().isValid());
}

QTEST_GUILESS_MAIN(PocketSphinxRecognizerTests)
