#pragma once

#include "Store/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

//! The recording bar's clock: the time since the recording began, counting up each second,
//! and its accessibility label; while the transcript is awaited the bar shows a spinner instead.
class RecordingControlsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! Invalid once the audio ended.
    Q_PROPERTY(QDateTime started READ started WRITE setStarted NOTIFY changed)
    Q_PROPERTY(bool local MEMBER m_local NOTIFY changed)
    Q_PROPERTY(bool awaiting READ awaiting NOTIFY changed)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(QString timerAccessibleName READ timerAccessibleName NOTIFY changed)

public:
    explicit RecordingControlsViewModel(QObject* parent = nullptr);

    //! What `elapsed` counts up to; the system's time unless a test drives it.
    void setClock(std::shared_ptr<const Clock> clock) { m_clock = std::move(clock); }

    QDateTime started() const { return m_started; }
    void setStarted(const QDateTime& started);
    bool awaiting() const { return !m_started.isValid(); }
    QString elapsed() const;
    QString timerAccessibleName() const;

    //! A timer's count-up text: minutes and two-digit seconds, hours when there are any.
    static QString elapsedText(qint64 milliseconds);

signals:
    void changed();

private:
    QDateTime m_started;
    bool m_local = false;
    std::shared_ptr<const Clock> m_clock = std::make_shared<SystemClock>();
    QTimer m_tick;
};
