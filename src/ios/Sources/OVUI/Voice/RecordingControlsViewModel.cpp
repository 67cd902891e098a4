/*
 * Derives the timer text from the start time and the clock on each read, so no count is stored
 * that could drift. The one-second tick only emits changed() to have the text read again, and runs
 * only while the start time is valid.
 */
#include "Voice/RecordingControlsViewModel.h"

RecordingControlsViewModel::RecordingControlsViewModel(QObject* parent) : QObject(parent) {
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &RecordingControlsViewModel::changed);
}

void RecordingControlsViewModel::setStarted(const QDateTime& started) {
    if (m_started == started)
        return;
    m_started = started;
    if (m_started.isValid())
        m_tick.start();
    else
        m_tick.stop();
    emit changed();
}

QString RecordingControlsViewModel::elapsed() const {
    if (!m_started.isValid())
        return {};
    return elapsedText(m_clock->now() - m_started.toMSecsSinceEpoch());
}

QString RecordingControlsViewModel::timerAccessibleName() const {
    return m_local ? QStringLiteral("本地录音中") : QStringLiteral("录音中");
}

QString RecordingControlsViewModel::elapsedText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    // 65000 ms gives 1:05. 3725000 ms gives 2:05 here, then 1:02:05 below, where minutes are
    // padded behind hours. Negative times count as 0:00.
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesAndSeconds;
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60 < 10 ? QLatin1Char('0') + minutesAndSeconds : minutesAndSeconds);
}
