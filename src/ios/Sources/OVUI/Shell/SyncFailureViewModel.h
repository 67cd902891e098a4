#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

//! What the sync-trouble banner shows: a rate-limit countdown, the reconnecting row, or nothing.
//! Takes the store's sync fields as inputs; the retry goes back to the store as a signal.
class SyncFailureViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! The end of the server's rate-limit wait; invalid when there is none.
    Q_PROPERTY(
        QDateTime limitedUntil READ limitedUntil WRITE setLimitedUntil NOTIFY limitedUntilChanged)
    //! Whether the last sync pass failed; the error's text itself is never shown here.
    Q_PROPERTY(bool failing READ failing WRITE setFailing NOTIFY failingChanged)
    Q_PROPERTY(bool countdownVisible READ countdownVisible NOTIFY limitedUntilChanged)
    Q_PROPERTY(bool reconnectingVisible READ reconnectingVisible NOTIFY shownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownTextChanged)

public:
    explicit SyncFailureViewModel(QObject* parent = nullptr);

    QDateTime limitedUntil() const { return m_limitedUntil; }
    void setLimitedUntil(const QDateTime& until);
    bool failing() const { return m_failing; }
    void setFailing(bool failing);

    bool countdownVisible() const { return m_limitedUntil.isValid(); }
    //! The countdown wins when both are set.
    bool reconnectingVisible() const { return m_failing && !countdownVisible(); }
    QString countdownText() const { return m_countdownText; }

    //! The countdown's text at a moment: whole seconds left, rounded up, never below zero.
    static QString countdownText(const QDateTime& until, const QDateTime& now);

    //! "立即重试": the store renews its retry token, which restarts the sync at once.
    Q_INVOKABLE void retry() { emit retryRequested(); }

signals:
    void limitedUntilChanged();
    void failingChanged();
    void shownChanged();
    void countdownTextChanged();
    void retryRequested();

private:
    void tick();

    QDateTime m_limitedUntil;
    bool m_failing = false;
    QString m_countdownText;
    QTimer m_ticks;
};
