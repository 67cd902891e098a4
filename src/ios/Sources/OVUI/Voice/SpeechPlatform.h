#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The speech and audio services the recorder calls, in the shape of the phone platform's: the
// permission answers, the shared audio session, an audio engine with one tap and a recogniser
// fed from an audio buffer request. SystemSpeechPlatform serves them on this machine, from the
// media library (LoadedSpeechPlatform).

enum class SpeechAuthorization { notDetermined, denied, restricted, authorized };
enum class RecordPermission { undetermined, denied, granted };

//! One captured buffer of channel 0: 16-bit samples at the capture rate.
struct SpeechAudioBuffer {
    std::vector<qint16> samples;
    double sampleRate = 0;
};

struct SpeechAudioFormat {
    double sampleRate = 0;
    int channels = 0;
};

//! The audio of one recognition: the tap appends from the capture side, the recogniser takes
//! from its own thread.
class SpeechAudioRequest {
public:
    bool requiresOnDeviceRecognition = false;
    bool reportsPartialResults = false;

    void append(const SpeechAudioBuffer& buffer);
    void endAudio();
    //! Waits for the next samples; none once the audio ended and all was taken, or on cancel.
    std::optional<std::vector<qint16>> take();
    void cancel();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::vector<qint16>> m_buffers;
    bool m_ended = false;
    bool m_cancelled = false;
};

struct SpeechRecognitionResult {
    QString text;
    bool final = false;
};

//! A running recognition; dropping it cancels it.
class SpeechRecognitionTask {
public:
    virtual ~SpeechRecognitionTask() = default;
    //! No result is delivered after this.
    virtual void cancel() = 0;
};

class SpeechRecognizer {
public:
    //! Called on the thread that started the recognition, with a result or none and whether an
    //! error ended it.
    using Handler = std::function<void(std::optional<SpeechRecognitionResult>, bool error)>;

    virtual ~SpeechRecognizer() = default;
    virtual bool available() const = 0;
    virtual bool supportsOnDeviceRecognition() const = 0;
    virtual std::unique_ptr<SpeechRecognitionTask>
    recognize(std::shared_ptr<SpeechAudioRequest> request, Handler handler) = 0;
};

//! The capture side: one input with at most one tap.
class SpeechAudioEngine {
public:
    using Tap = std::function<void(const SpeechAudioBuffer&)>;

    virtual ~SpeechAudioEngine() = default;
    //! A sample rate of 0 or no channels when there is no usable input.
    virtual SpeechAudioFormat inputFormat() = 0;
    virtual void installTap(int frames, Tap tap) = 0;
    virtual void removeTap() = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

//! Permissions, the audio session and the makers of recognisers and engines. Its two signals
//! stand for the audio session's interruption and route-change notifications, carrying the
//! value under the notification's type or reason key (invalid when the key is missing).
class SpeechPlatform : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual SpeechAuthorization authorizationStatus() = 0;
    virtual QCoro::Task<SpeechAuthorization> requestAuthorization() = 0;
    virtual RecordPermission recordPermission() = 0;
    virtual QCoro::Task<bool> requestRecordPermission() = 0;
    //! Whether there is an input to record from at all; a missing one is no refusal.
    virtual bool hasAudioInput() = 0;
    //! None when there is no recogniser for the locale.
    virtual std::unique_ptr<SpeechRecognizer> recognizer(const QLocale& locale) = 0;
    //! Sets the session up for recording measurement and activates it.
    virtual bool activateSession() = 0;
    virtual void deactivateSession() = 0;
    virtual std::unique_ptr<SpeechAudioEngine> audioEngine() = 0;

signals:
    void interruption(const QVariant& type);
    void routeChange(const QVariant& reason);
};

//! The media library's maker of the system's platform ("orvantaSpeechPlatform"); the caller owns
//! what it makes.
using SpeechPlatformFactory = SpeechPlatform* (*)();
