/*
 * Feeds the sync banner from two inputs, the end of a rate limit and a failing flag. While a limit
 * is set, a one-second timer recomputes the countdown text, and QML is told only when the text
 * differs.
 */
#include "Shell/SyncFailureViewModel.h"

#include <algorithm>

using namespace std::chrono_literals;

SyncFailureViewModel::SyncFailureViewModel(QObject* parent) : QObject(parent) {
    m_ticks.setInterval(1s);
    connect(&m_ticks, &QTimer::timeout, this, &SyncFailureViewModel::tick);
}

void SyncFailureViewModel::setLimitedUntil(const QDateTime& until) {
    if (until == m_limitedUntil)
        return;
    m_limitedUntil = until;
    if (until.isValid())
        m_ticks.start();
    else
        m_ticks.stop();
    // The text is refreshed before the signals, so the countdown never appears with an old or
    // empty text.
    tick();
    emit limitedUntilChanged();
    emit shownChanged();
}

void SyncFailureViewModel::setFailing(bool failing) {
    if (failing == m_failing)
        return;
    m_failing = failing;
    emit failingChanged();
    emit shownChanged();
}

QString SyncFailureViewModel::countdownText(const QDateTime& until, const QDateTime& now) {
    const qint64 left = now.msecsTo(until);
    // Adding 999 rounds up: 1500 ms left gives 2499 / 1000 = 2, and 1000 ms gives 1. A past end is
    // clamped to 0.
    const qint64 seconds = std::max<qint64>(0, (left + 999) / 1000);
    return QStringLiteral("同步请求过于频繁，") + QString::number(seconds) +
           QStringLiteral(" 秒后自动重试。");
}

void SyncFailureViewModel::tick() {
    const QString text = m_limitedUntil.isValid()
                             ? countdownText(m_limitedUntil, QDateTime::currentDateTimeUtc())
                             : QString();
    if (text == m_countdownText)
        return;
    m_countdownText = text;
    emit countdownTextChanged();
}
