#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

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

    //! How long a file may stay loading before the bar gives up on it: a local copy's header is
    //! read in well under a second, but GStreamer may wait for good on a damaged file.
    static constexpr std::chrono::milliseconds kLoadingLimit{10'000};

    explicit MediaPreviewViewModel(QObject* parent = nullptr);

    QObject* player() const { return m_player; }
    void setPlayer(QObject* player);
    //! The player's state as the bar sees it; the view's player sets it as it changes.
    void setReport(const Report& report);
    //! Tests shorten the loading bound.
    void setLoadingLimit(std::chrono::milliseconds limit) { m_loadingLimit = limit; }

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
    //! Neither ready nor refused yet: what "正在加载…" says.
    bool stillLoading() const;
    //! Loading that outlasts the bound reads as a file that cannot play.
    void boundLoading();
    //! A video that is not playing rests paused, so that the frame at its place is drawn.
    void showFrame();

    QPointer<QMediaPlayer> m_player;
    Report m_report;
    std::chrono::milliseconds m_loadingLimit = kLoadingLimit;
    QTimer m_loading;
    bool m_loadingTimedOut = false;
};
