#include "Files/MediaPreviewViewModel.h"

#include "Voice/RecordingControlsViewModel.h"

#include <algorithm>

namespace {

bool loaded(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::LoadingMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::InvalidMedia:
        break;
    }
    return false;
}

//! The same count-up text as the recording bar's: "0:05", "12:34", "1:02:05".
QString clockText(qint64 milliseconds) {
    return RecordingControlsViewModel::elapsedText(milliseconds);
}

} // namespace

MediaPreviewViewModel::MediaPreviewViewModel(QObject* parent) : QObject(parent) {
    m_loading.setSingleShot(true);
    connect(&m_loading, &QTimer::timeout, this, [this] {
        m_loadingTimedOut = true;
        emit changed();
    });
}

void MediaPreviewViewModel::setPlayer(QObject* player) {
    auto* media = qobject_cast<QMediaPlayer*>(player);
    if (m_player == media)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = media;
    if (m_player) {
        const auto read = &MediaPreviewViewModel::readPlayer;
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, read);
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this, read);
        connect(m_player, &QMediaPlayer::positionChanged, this, read);
        connect(m_player, &QMediaPlayer::durationChanged, this, read);
        connect(m_player, &QMediaPlayer::seekableChanged, this, read);
        connect(m_player, &QMediaPlayer::errorChanged, this, read);
        connect(m_player, &QMediaPlayer::sourceChanged, this, [this] {
            // A new source has a bound of its own, even when the player reported its loading
            // before it announced the source and so reads the same as before.
            m_loadingTimedOut = false;
            m_loading.stop();
            readPlayer();
            boundLoading();
            emit changed();
        });
    }
    readPlayer();
    emit playerChanged();
}

void MediaPreviewViewModel::readPlayer() {
    if (!m_player) {
        setReport({});
        return;
    }
    setReport({m_player->playbackState(), m_player->mediaStatus(), m_player->position(),
               m_player->duration(), m_player->isSeekable(),
               m_player->error() != QMediaPlayer::NoError});
}

void MediaPreviewViewModel::setReport(const Report& report) {
    if (m_report == report)
        return;
    m_report = report;
    boundLoading();
    showFrame();
    emit changed();
}

bool MediaPreviewViewModel::stillLoading() const {
    return !m_report.failed && m_report.status != QMediaPlayer::InvalidMedia &&
           !loaded(m_report.status);
}

void MediaPreviewViewModel::boundLoading() {
    if (!stillLoading()) {
        m_loading.stop();
        m_loadingTimedOut = false;
    } else if (!m_loading.isActive() && !m_loadingTimedOut) {
        m_loading.start(m_loadingLimit);
    }
}

void MediaPreviewViewModel::showFrame() {
    if (m_player && m_player->hasVideo() && m_report.status == QMediaPlayer::LoadedMedia &&
        m_report.state == QMediaPlayer::StoppedState)
        m_player->pause();
}

QString MediaPreviewViewModel::symbol() const {
    return playing() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
}

QString MediaPreviewViewModel::label() const {
    return playing() ? QStringLiteral("暂停") : QStringLiteral("播放");
}

bool MediaPreviewViewModel::playEnabled() const {
    return !m_report.failed && !m_loadingTimedOut && loaded(m_report.status);
}

bool MediaPreviewViewModel::seekEnabled() const {
    return playEnabled() && m_report.seekable && m_report.duration > 0;
}

QString MediaPreviewViewModel::elapsed() const {
    const qint64 position =
        m_report.duration > 0 ? std::min(m_report.position, m_report.duration) : m_report.position;
    return clockText(position);
}

QString MediaPreviewViewModel::total() const {
    return m_report.duration > 0 ? clockText(m_report.duration) : QStringLiteral("--:--");
}

double MediaPreviewViewModel::progress() const {
    if (m_report.duration <= 0)
        return 0;
    return std::clamp(double(m_report.position) / double(m_report.duration), 0.0, 1.0);
}

QString MediaPreviewViewModel::progressAccessibleName() const {
    return QStringLiteral("播放进度 %1 / %2").arg(elapsed(), total());
}

QString MediaPreviewViewModel::notice() const {
    if (m_report.failed || m_report.status == QMediaPlayer::InvalidMedia || m_loadingTimedOut)
        return QStringLiteral("无法播放此文件。");
    if (loaded(m_report.status))
        return {};
    return QStringLiteral("正在加载…");
}

void MediaPreviewViewModel::toggle() {
    if (!m_player || !playEnabled())
        return;
    if (playing())
        m_player->pause();
    else
        m_player->play();
}

void MediaPreviewViewModel::seek(double fraction) {
    if (!m_player || !seekEnabled())
        return;
    // A stopped video shows no frame: paused, it draws the one it is moved to.
    if (m_player->hasVideo() && m_report.state == QMediaPlayer::StoppedState)
        m_player->pause();
    m_player->setPosition(qint64(std::clamp(fraction, 0.0, 1.0) * double(m_report.duration)));
}
