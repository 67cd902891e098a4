#pragma once

#include "Voice/SpeechPlatform.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QString>

#include <memory>
#include <optional>

//! The speech services of this machine. Recognition runs on the device with PocketSphinx, for
//! English only (no Mandarin model exists here); it asks no permission of its own. Without a
//! permission API the microphone counts as granted while an input device exists. There is no
//! audio session to interrupt; losing the recording's input device is reported as a route
//! change with reason 2, a new device with reason 1.
class SystemSpeechPlatform : public SpeechPlatform {
    Q_OBJECT

public:
    explicit SystemSpeechPlatform(QObject* parent = nullptr);

    //! Records from a 16-bit WAV file instead of the microphone, in step with its time or as
    //! fast as the event loop runs; `ended` is emitted once the whole file was handed on.
    void useAudioFile(const QString& path, bool realTime);

    SpeechAuthorization authorizationStatus() override;
    QCoro::Task<SpeechAuthorization> requestAuthorization() override;
    RecordPermission recordPermission() override;
    QCoro::Task<bool> requestRecordPermission() override;
    bool hasAudioInput() override;
    std::unique_ptr<SpeechRecognizer> recognizer(const QLocale& locale) override;
    bool activateSession() override { return true; }
    void deactivateSession() override {}
    std::unique_ptr<SpeechAudioEngine> audioEngine() override;

signals:
    void audioFileEnded();

private:
    void inputsChanged();

    //! Made with the first microphone recording: watching the devices connects to the sound
    //! server.
    std::unique_ptr<QMediaDevices> m_devices;
    std::optional<QString> m_file;
    bool m_realTime = true;
    //! The input the last microphone recording used.
    std::optional<QAudioDevice> m_recording;
};

//! The media library's maker of the platform, for `LoadedSpeechPlatform`.
extern "C" Q_DECL_EXPORT SpeechPlatform* orvantaSpeechPlatform();
