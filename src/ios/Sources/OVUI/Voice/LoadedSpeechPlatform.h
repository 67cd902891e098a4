#pragma once

#include "Voice/SpeechPlatform.h"

#include <QFunctionPointer>

#include <memory>

//! The system's speech platform (`SystemSpeechPlatform`) from the media library, which is loaded
//! with the first call, when the person first dictates: it brings the audio and recognition
//! libraries. Its signals are passed on. Without the library the microphone and the permissions
//! answer as present and every recogniser as unavailable, so a dictation ends in the recorder's
//! own failure "语音识别暂不可用，请重试或输入文字。".
class LoadedSpeechPlatform : public SpeechPlatform {
    Q_OBJECT

public:
    //! Finds a factory of the media library by name, null when the library does not load.
    using FactoryLookup = QFunctionPointer (*)(const char* name);

    explicit LoadedSpeechPlatform(FactoryLookup lookup = nullptr, QObject* parent = nullptr);
    ~LoadedSpeechPlatform() override;

    SpeechAuthorization authorizationStatus() override;
    QCoro::Task<SpeechAuthorization> requestAuthorization() override;
    RecordPermission recordPermission() override;
    QCoro::Task<bool> requestRecordPermission() override;
    bool hasAudioInput() override;
    std::unique_ptr<SpeechRecognizer> recognizer(const QLocale& locale) override;
    bool activateSession() override;
    void deactivateSession() override;
    std::unique_ptr<SpeechAudioEngine> audioEngine() override;

private:
    //! None when the library does not load.
    SpeechPlatform* loaded();

    FactoryLookup m_lookup;
    std::unique_ptr<SpeechPlatform> m_loaded;
    bool m_tried = false;
};
