/*
 * Turns buffer levels into a rolling row of bar heights and lays the newest ones out as
 * rectangles; speechLevel() computes the kind of level receive() takes.
 */
#include "Voice/SpeechWaveform.h"

#include <algorithm>
#include <cmath>

SpeechWaveform::SpeechWaveform(QObject* parent) : QObject(parent), m_heights(count, 2.0) {}

void SpeechWaveform::receive(float rms, double seconds) {
    if (rms >= m_peak)
        m_peak = rms;
    // Buffers of 0.02 s add a bar at the third one, 0.06 s in, and carry 0.01 s over.
    m_interval += seconds;
    if (m_interval < barSeconds)
        return;
    // One bar per reading however long the buffer was; the surplus is dropped.
    m_interval = std::fmod(m_interval, barSeconds);
    // Levels up to 0.004 draw the minimum bar, and the root lifts quiet ones: a peak of 0.03525
    // gives x = 0.03125, value 0.5 and height 12. From 0.129 the bar is full.
    const float x = m_peak - 0.004F;
    const float value = x < 0 ? 0.0F : std::sqrt(std::min(8.0F * x, 1.0F));
    m_heights.removeFirst();
    m_heights.append(2.0 + 20.0 * static_cast<double>(value));
    m_peak = 0;
    emit heightsChanged();
}

QList<QRectF> SpeechWaveform::bars(const QList<double>& heights, double width, double height) {
    const QList<double> shown = heights.mid(std::max<qsizetype>(0, heights.size() - 18));
    QList<QRectF> rects;
    if (shown.isEmpty())
        return rects;
    // For 18 bars in 64 points a slot is 3.56 wide, a bar 1.96, and the first starts at 0.8.
    const double step = width / static_cast<double>(shown.size());
    const double barWidth = std::min(0.55 * step, 2.0);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const double h = shown.at(i);
        rects.append(QRectF(step * (static_cast<double>(i) + 0.5) - barWidth / 2, (height - h) / 2,
                            barWidth, h));
    }
    return rects;
}

QList<QRectF> SpeechWaveform::barRects() const {
    return bars(m_heights, 64, 24);
}

float speechLevel(const std::vector<qint16>& samples) {
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const qint16 sample : samples) {
        const double value = static_cast<double>(sample) / 32768.0;
        sum += value * value;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}
