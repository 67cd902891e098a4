/*
 * Passes captured samples from the capture side to the recogniser's thread through a queue under
 * one mutex, waking the taker after each change.
 */
#include "Voice/SpeechPlatform.h"

void SpeechAudioRequest::append(const SpeechAudioBuffer& buffer) {
    {
        const std::lock_guard lock(m_lock);
        if (m_ended || m_cancelled)
            return;
        m_buffers.push_back(buffer.samples);
    }
    m_arrived.notify_one();
}

void SpeechAudioRequest::endAudio() {
    {
        const std::lock_guard lock(m_lock);
        m_ended = true;
    }
    m_arrived.notify_one();
}

std::optional<std::vector<qint16>> SpeechAudioRequest::take() {
    std::unique_lock lock(m_lock);
    m_arrived.wait(lock, [this] { return m_cancelled || m_ended || !m_buffers.empty(); });
    // Ended audio still drains: with two buffers queued at endAudio(), two calls return samples
    // and the third none. A cancel leaves whatever is queued.
    if (m_cancelled || m_buffers.empty())
        return std::nullopt;
    std::vector<qint16> samples = std::move(m_buffers.front());
    m_buffers.pop_front();
    return samples;
}

void SpeechAudioRequest::cancel() {
    {
        const std::lock_guard lock(m_lock);
        m_cancelled = true;
    }
    m_arrived.notify_one();
}
