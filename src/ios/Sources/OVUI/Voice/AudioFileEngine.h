#pragma once

#include "Voice/SpeechPlatform.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

//! The samples of a 16-bit PCM WAV file, channel 0 only.
struct WaveAudio {
    double sampleRate = 0;
    std::vector<qint16> samples;

    static std::optional<WaveAudio> read(const QString& path);
};

//! An audio input of our own over a recorded file: it hands the file to the tap in buffers, in
//! step with the audio's own time or as fast as the event loop runs, and then falls silent.
class AudioFileEngine : public QObject, public SpeechAudioEngine {
    Q_OBJECT

public:
    AudioFileEngine(const QString& path, bool realTime, std::function<void()> ended = {});

    SpeechAudioFormat inputFormat() override;
    void installTap(int frames, Tap tap) override;
    void removeTap() override;
    bool start() override;
    void stop() override;

private:
    void deliver();

    std::optional<WaveAudio> m_audio;
    bool m_realTime;
    std::function<void()> m_ended;
    int m_frames = 1024;
    Tap m_tap;
    std::size_t m_position = 0;
    QTimer m_timer;
};
