#pragma once

#include "Voice/SpeechPlatform.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QObject>
#include <QPointer>

#include <memory>

//! The microphone through QtMultimedia: the default input at 16 kHz mono, 16-bit, read on the
//! main thread and handed to the tap in buffers of the tap's size.
class MicrophoneEngine : public QObject, public SpeechAudioEngine {
    Q_OBJECT

public:
    static QAudioFormat captureFormat();

    explicit MicrophoneEngine(QAudioDevice device);

    SpeechAudioFormat inputFormat() override;
    void installTap(int frames, Tap tap) override;
    void removeTap() override;
    bool start() override;
    void stop() override;

private:
    void read();

    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_input;
    int m_frames = 1024;
    Tap m_tap;
    std::vector<qint16> m_pending;
};
