/*
 * Captures microphone audio through a QAudioSource and cuts it into equal buffers for one tap.
 * installTap() sets the buffer size and callback, start() opens the source and connects its
 * readyRead signal to read(), and read() gathers samples in m_pending until a whole buffer can be
 * handed on.
 */
#include "Voice/MicrophoneEngine.h"

QAudioFormat MicrophoneEngine::captureFormat() {
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

MicrophoneEngine::MicrophoneEngine(QAudioDevice device) : m_device(std::move(device)) {}

SpeechAudioFormat MicrophoneEngine::inputFormat() {
    const QAudioFormat format = captureFormat();
    if (m_device.isNull() || !m_device.isFormatSupported(format))
        return {};
    return {static_cast<double>(format.sampleRate()), format.channelCount()};
}

void MicrophoneEngine::installTap(int frames, Tap tap) {
    m_frames = frames;
    m_tap = std::move(tap);
}

// Without a tap, read() still takes samples from the device and discards whole buffers.
void MicrophoneEngine::removeTap() {
    m_tap = {};
}

bool MicrophoneEngine::start() {
    if (m_device.isNull())
        return false;
    m_source = std::make_unique<QAudioSource>(m_device, captureFormat());
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError)
        return false;
    connect(m_input, &QIODevice::readyRead, this, &MicrophoneEngine::read);
    return true;
}

void MicrophoneEngine::stop() {
    if (m_source)
        m_source->stop();
}

void MicrophoneEngine::read() {
    const QByteArray bytes = m_input->readAll();
    const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
    m_pending.insert(m_pending.end(), samples,
                     samples + bytes.size() / static_cast<qsizetype>(sizeof(qint16)));
    const auto frames = static_cast<std::size_t>(m_frames);
    std::size_t at = 0;
    // Only whole buffers go out and the remainder waits for the next read: with 1024 frames and
    // 2500 pending samples, two buffers are delivered and 452 samples stay.
    for (; m_pending.size() - at >= frames; at += frames) {
        const auto begin = m_pending.begin() + static_cast<std::ptrdiff_t>(at);
        const SpeechAudioBuffer buffer{{begin, begin + static_cast<std::ptrdiff_t>(frames)},
                                       static_cast<double>(captureFormat().sampleRate())};
        if (m_tap)
            m_tap(buffer);
    }
    // One erase after the loop avoids shifting the remaining samples for each buffer.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(at));
}
