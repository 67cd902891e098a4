/*
 * Plays a WAV file as if it were a microphone. The constructor parses the whole file into memory,
 * start() sets a repeating timer, and each tick hands the next slice of samples to the tap until
 * none are left, then calls the end callback. A file that could not be read leaves no audio, and
 * start() then returns false.
 */
#include "Voice/AudioFileEngine.h"

#include <QFile>
#include <QtEndian>

#include <cmath>

namespace {

quint16 word(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 doubleWord(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

std::optional<WaveAudio> WaveAudio::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    int channels = 0;
    WaveAudio audio;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray chunk = bytes.mid(at, 4);
        const qsizetype size = doubleWord(bytes, at + 4);
        const qsizetype body = at + 8;
        // Compared by subtraction with the bytes left, so a chunk that claims more than the file
        // holds rejects the file before its body is read.
        if (size > bytes.size() - body)
            return std::nullopt;
        // The last field read lies at offset 14 and takes 2 bytes, hence the minimum of 16.
        if (chunk == "fmt " && size >= 16) {
            // PCM, 16 bits per sample.
            if (word(bytes, body) != 1 || word(bytes, body + 14) != 16)
                return std::nullopt;
            channels = word(bytes, body + 2);
            audio.sampleRate = doubleWord(bytes, body + 4);
        } else if (chunk == "data" && channels > 0) {
            // A frame is 2 bytes per channel; 10 bytes of stereo give 2 frames and the last 2
            // bytes are ignored.
            const qsizetype frames = size / (2 * channels);
            audio.samples.reserve(static_cast<std::size_t>(frames));
            for (qsizetype frame = 0; frame < frames; ++frame)
                audio.samples.push_back(
                    static_cast<qint16>(word(bytes, body + frame * 2 * channels)));
            return audio.sampleRate > 0 ? std::optional(std::move(audio)) : std::nullopt;
        }
        // Chunks start on even offsets: a 5-byte body at 20 is followed by one pad byte, so the
        // next chunk is at 26.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

AudioFileEngine::AudioFileEngine(const QString& path, bool realTime, std::function<void()> ended)
    : m_audio(WaveAudio::read(path)), m_realTime(realTime), m_ended(std::move(ended)) {
    connect(&m_timer, &QTimer::timeout, this, &AudioFileEngine::deliver);
}

SpeechAudioFormat AudioFileEngine::inputFormat() {
    if (!m_audio)
        return {};
    return {m_audio->sampleRate, 1};
}

void AudioFileEngine::installTap(int frames, Tap tap) {
    m_frames = frames;
    m_tap = std::move(tap);
}

void AudioFileEngine::removeTap() {
    m_tap = {};
}

bool AudioFileEngine::start() {
    if (!m_audio)
        return false;
    // 1024 frames at 16000 Hz last 0.064 s, so the timer ticks every 64 ms; an interval of 0 ticks
    // on each pass of the event loop.
    const double seconds = m_frames / m_audio->sampleRate;
    m_timer.start(m_realTime ? static_cast<int>(std::lround(seconds * 1000)) : 0);
    return true;
}

void AudioFileEngine::stop() {
    // The position is kept, so a later start() goes on with the next undelivered sample.
    m_timer.stop();
}

void AudioFileEngine::deliver() {
    const std::vector<qint16>& samples = m_audio->samples;
    // The last buffer may be short: 2500 samples in steps of 1024 arrive as 1024, 1024 and 452.
    const std::size_t end =
        std::min(samples.size(), m_position + static_cast<std::size_t>(m_frames));
    SpeechAudioBuffer buffer{{samples.begin() + static_cast<std::ptrdiff_t>(m_position),
                              samples.begin() + static_cast<std::ptrdiff_t>(end)},
                             m_audio->sampleRate};
    m_position = end;
    if (m_position >= samples.size())
        m_timer.stop();
    // A file without samples skips the tap but still reaches the end callback below.
    if (m_tap && !buffer.samples.empty())
        m_tap(buffer);
    if (!m_timer.isActive() && m_ended)
        m_ended();
}
