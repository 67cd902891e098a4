/*
 * Answers the recorder's platform calls from this machine, with constant answers for the
 * permissions. Audio comes from a file once useAudioFile() has set one, which must happen before
 * audioEngine() is called, else from the default microphone. Making a microphone engine also
 * starts the device watch and notes the input used, which inputsChanged() needs to report a loss.
 */
#include "Voice/SystemSpeechPlatform.h"

#include "Voice/AudioFileEngine.h"
#include "Voice/MicrophoneEngine.h"
#include "Voice/PocketSphinxRecognizer.h"

SystemSpeechPlatform::SystemSpeechPlatform(QObject* parent) : SpeechPlatform(parent) {}

void SystemSpeechPlatform::useAudioFile(const QString& path, bool realTime) {
    m_file = path;
    m_realTime = realTime;
}

SpeechAuthorization SystemSpeechPlatform::authorizationStatus() {
    return SpeechAuthorization::authorized;
}

QCoro::Task<SpeechAuthorization> SystemSpeechPlatform::requestAuthorization() {
    co_return SpeechAuthorization::authorized;
}

// This desktop asks nobody for the microphone; whether one is there is `hasAudioInput()`.
RecordPermission SystemSpeechPlatform::recordPermission() {
    return RecordPermission::granted;
}

QCoro::Task<bool> SystemSpeechPlatform::requestRecordPermission() {
    co_return true;
}

bool SystemSpeechPlatform::hasAudioInput() {
    // A set file counts as input, so recording from it needs no microphone.
    return m_file || !QMediaDevices::defaultAudioInput().isNull();
}

std::unique_ptr<SpeechRecognizer> SystemSpeechPlatform::recognizer(const QLocale& locale) {
    // Only the language is compared: en_GB passes like en_US, while zh_CN gets no recogniser.
    if (locale.language() != QLocale::English)
        return nullptr;
    return std::make_unique<PocketSphinxRecognizer>();
}

std::unique_ptr<SpeechAudioEngine> SystemSpeechPlatform::audioEngine() {
    // The callback captures this platform, which must still exist whenever the engine calls it.
    if (m_file)
        return std::make_unique<AudioFileEngine>(*m_file, m_realTime,
                                                 [this] { emit audioFileEnded(); });
    if (!m_devices) {
        m_devices = std::make_unique<QMediaDevices>();
        connect(m_devices.get(), &QMediaDevices::audioInputsChanged, this,
                &SystemSpeechPlatform::inputsChanged);
    }
    // Read anew for each engine, so a changed default input is used from the next recording on.
    m_recording = QMediaDevices::defaultAudioInput();
    return std::make_unique<MicrophoneEngine>(*m_recording);
}

void SystemSpeechPlatform::inputsChanged() {
    const bool lost = m_recording && !QMediaDevices::audioInputs().contains(*m_recording);
    emit routeChange(lost ? 2U : 1U);
}

SpeechPlatform* orvantaSpeechPlatform() {
    return new SystemSpeechPlatform;
}
