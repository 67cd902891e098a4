#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

//! The transport bar of an audio or video preview: what the player reports, turned into the
//! bar's texts and enabled states, and its play button and scrubber handed back to the player.
class MediaPreviewViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    //! The view's `MediaPlayer`.
    Q_PROPERTY(QObject* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)
    Q_PROPERTY(bool seekEnabled READ seekEnabled NOTIFY changed)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    //! The scrubber's place, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString progressAccessibleName READ progressAccessibleName NOTIFY changed)
    //! Why there is nothing to play yet, or at all; empty once the file is ready.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    //! What the bar reads off the player.
    struct Report {
        QMediaPlayer::PlaybackState state = QMediaPlayer::StoppedState;
        QMediaPlayer::MediaStatus status = QMediaPlayer::NoMedia;
        qint64 position = 0;
        qint64 duration = 0;
        bool seekable = false;
        bool failed = false;

        bool operator==(const Report&) const = default;
    };

    using QObject::QObject;

    QObject* player() const { return m_player; }
    void setPlayer(QObject* player);
    //! The player's state as the bar sees it; the view's player sets it as it changes.
    void setReport(const Report& report);

    bool playing() const { return m_report.state == QMediaPlayer::PlayingState; }
    QString symbol() const;
    QString label() const;
    bool playEnabled() const;
    bool seekEnabled() const;
    QString elapsed() const;
    QString total() const;
    double progress() const;
    QString progressAccessibleName() const;
    QString notice() const;

    //! Pauses a playing file, plays any other.
    Q_INVOKABLE void toggle();
    //! Moves to `fraction` (0 to 1) of the file.
    Q_INVOKABLE void seek(double fraction);

signals:
    void playerChanged();
    void changed();

private:
    void readPlayer();

    QPointer<QMediaPlayer> m_player;
    Report m_report;
};
