/*
 * Plays the speech platform in tests: public fields set its answers, and counters record what was
 * asked of it. The recogniser and the engine it hands out hold a plain pointer back to it, so it
 * has to outlive them. Starting a recognition stores the request and the handler here, and deliver
 * later passes a result to that handler; the engine leaves its tap here in the same way for the
 * test to feed. Permission requests finish at once or, when held, wait for a timer that answer
 * starts.
 */
#pragma once

#include "Voice/SpeechPlatform.h"

#include <QCoroSignal>
#include <QTest>
#include <QTimer>

#include <memory>

//! A speech platform whose answers, recogniser and audio input the test sets and drives.
class ScriptedSpeechPlatform : public SpeechPlatform {
public:
    // Single shot, so that one answer() fires the gate once and a request held later waits for the
    // next answer().
    ScriptedSpeechPlatform() { m_gate.setSingleShot(true); }

    //! What the recogniser was given and whether its task was cancelled.
    struct Recognition {
        std::shared_ptr<SpeechAudioRequest> request;
        SpeechRecognizer::Handler handler;
        bool cancelled = false;
        std::vector<std::vector<qint16>> audio;
    };

    // The defaults describe a platform where permissions are undecided but granted when asked for,
    // and where everything else works; a test changes just the field it is about.
    SpeechAuthorization status = SpeechAuthorization::notDetermined;
    RecordPermission record = RecordPermission::undetermined;
    SpeechAuthorization authorizationAnswer = SpeechAuthorization::authorized;
    bool recordAnswer = true;
    bool inputPresent = true;
    //! The permission requests wait until `answer()`.
    bool holdAnswers = false;
    bool hasRecognizer = true;
    bool available = true;
    bool onDevice = true;
    bool sessionActivates = true;
    SpeechAudioFormat format{16000, 1};
    bool engineStarts = true;

    //! Permission requests asked, and those answered.
    int asked = 0;
    int answers = 0;
    int activations = 0;
    int deactivations = 0;
    int engines = 0;
    int enginesStopped = 0;
    //! The tap of the running engine, empty when removed.
    SpeechAudioEngine::Tap tap;
    // Shared with the task, which marks it as cancelled. A new recognition replaces it, so a test
    // that still needs the earlier one has to keep its own pointer. Null until the first
    // recognition.
    std::shared_ptr<Recognition> recognition;
    // The locales asked for, in order, including those that were answered with no recogniser.
    std::vector<QLocale> recognizerLocales;

    //! Lets the held permission requests answer on the next turn of the event loop.
    void answer() { m_gate.start(0); }
    //! A result from the recogniser of the current recognition.
    void deliver(const QString& text, bool final, bool error = false);
    // Calls the handler without a result, with just the error flag.
    void deliverNothing(bool error);

    SpeechAuthorization authorizationStatus() override { return status; }
    QCoro::Task<SpeechAuthorization> requestAuthorization() override;
    RecordPermission recordPermission() override { return record; }
    QCoro::Task<bool> requestRecordPermission() override;
    bool hasAudioInput() override { return inputPresent; }
    std::unique_ptr<SpeechRecognizer> recognizer(const QLocale& locale) override;
    bool activateSession() override;
    void deactivateSession() override { ++deactivations; }
    std::unique_ptr<SpeechAudioEngine> audioEngine() override;

private:
    QTimer m_gate;
};

namespace scripted {

// Holds the recognition itself and not the platform, so a cancel marks the recognition it belongs
// to even after a newer one has taken its place.
class ScriptedTask : public SpeechRecognitionTask {
public:
    explicit ScriptedTask(std::shared_ptr<ScriptedSpeechPlatform::Recognition> recognition)
        : m_recognition(std::move(recognition)) {}
    void cancel() override { m_recognition->cancelled = true; }

private:
    std::shared_ptr<ScriptedSpeechPlatform::Recognition> m_recognition;
};

class ScriptedRecognizer : public SpeechRecognizer {
public:
    explicit ScriptedRecognizer(ScriptedSpeechPlatform* platform) : m_platform(platform) {}
    bool available() const override { return m_platform->available; }
    bool supportsOnDeviceRecognition() const override { return m_platform->onDevice; }
    std::unique_ptr<SpeechRecognitionTask> recognize(std::shared_ptr<SpeechAudioRequest> request,
                                                     Handler handler) override {
        // Nothing is recognised here: the request and the handler are put aside until the test
        // delivers a result.
        auto recognition = std::make_shared<ScriptedSpeechPlatform::Recognition>();
        recognition->request = std::move(request);
        recognition->handler = std::move(handler);
        m_platform->recognition = recognition;
        return std::make_unique<ScriptedTask>(recognition);
    }

private:
    ScriptedSpeechPlatform* m_platform;
};

class ScriptedEngine : public SpeechAudioEngine {
public:
    explicit ScriptedEngine(ScriptedSpeechPlatform* platform) : m_platform(platform) {}
    SpeechAudioFormat inputFormat() override { return m_platform->format; }
    void installTap(int frames, Tap tap) override {
        // A failed QCOMPARE returns from the function, so a tap with another buffer size is
        // reported and not installed.
        QCOMPARE(frames, 1024);
        m_platform->tap = std::move(tap);
    }
    void removeTap() override { m_platform->tap = {}; }
    bool start() override { return m_platform->engineStarts; }
    void stop() override { ++m_platform->enginesStopped; }

private:
    ScriptedSpeechPlatform* m_platform;
};

} // namespace scripted

inline void ScriptedSpeechPlatform::deliver(const QString& text, bool final, bool error) {
    // The handler runs before deliver returns. There has to be a current recognition, since the
    // pointer is used unchecked.
    recognition->handler(SpeechRecognitionResult{text, final}, error);
}

inline void ScriptedSpeechPlatform::deliverNothing(bool error) {
    recognition->handler(std::nullopt, error);
}

inline QCoro::Task<SpeechAuthorization> ScriptedSpeechPlatform::requestAuthorization() {
    // Counted before the wait, while answers is counted after it: a held request shows as asked 1
    // and answers 0 until the gate fires.
    ++asked;
    // A QCoro task starts running when it is called, so without the hold it has finished by the
    // time the caller gets it.
    if (holdAnswers)
        co_await qCoro(&m_gate, &QTimer::timeout);
    ++answers;
    // Read after the wait, so a test can still change the answer while the request is held.
    co_return authorizationAnswer;
}

inline QCoro::Task<bool> ScriptedSpeechPlatform::requestRecordPermission() {
    ++asked;
    if (holdAnswers)
        co_await qCoro(&m_gate, &QTimer::timeout);
    ++answers;
    co_return recordAnswer;
}

inline std::unique_ptr<SpeechRecognizer> ScriptedSpeechPlatform::recognizer(const QLocale& locale) {
    recognizerLocales.push_back(locale);
    if (!hasRecognizer)
        return nullptr;
    return std::make_unique<scripted::ScriptedRecognizer>(this);
}

inline bool ScriptedSpeechPlatform::activateSession() {
    // Counted even when the activation is refused, so the number is that of attempts.
    ++activations;
    return sessionActivates;
}

inline std::unique_ptr<SpeechAudioEngine> ScriptedSpeechPlatform::audioEngine() {
    ++engines;
    return std::make_unique<scripted::ScriptedEngine>(this);
}
