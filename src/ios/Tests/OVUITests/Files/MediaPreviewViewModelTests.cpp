#include "Files/MediaPreviewViewModelTests.h"

#include "Files/MediaPreviewViewModel.h"
#include "Support/MediaSupport.h"

#include <QAudioOutput>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <chrono>
#include <memory>

using Report = MediaPreviewViewModel::Report;
Q_DECLARE_METATYPE(MediaPreviewViewModel::Report)

namespace {

constexpr int kWait = 10'000;

QUrl written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QUrl::fromLocalFile(file.fileName());
}

//! A real player of `url` behind a view model, as the view sets them up.
struct Playback {
    QMediaPlayer player;
    QAudioOutput output;
    MediaPreviewViewModel model;

    explicit Playback(const QUrl& url) {
        player.setAudioOutput(&output);
        model.setPlayer(&player);
        player.setSource(url);
    }
};

} // namespace

void MediaPreviewViewModelTests::bar_data() {
    QTest::addColumn<Report>("report");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("playEnabled");
    QTest::addColumn<bool>("seekEnabled");
    QTest::addColumn<QString>("elapsed");
    QTest::addColumn<QString>("total");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("notice");

    using P = QMediaPlayer;
    QTest::newRow("loading") << Report{P::StoppedState, P::LoadingMedia, 0, 0, false, false}
                             << "播放" << false << false << "0:00"
                             << "--:--" << 0.0 << "正在加载…";
    QTest::newRow("ready") << Report{P::StoppedState, P::LoadedMedia, 0, 65'000, true, false}
                           << "播放" << true << true << "0:00"
                           << "1:05" << 0.0 << "";
    QTest::newRow("playing")
        << Report{P::PlayingState, P::BufferedMedia, 13'000, 65'000, true, false} << "暂停" << true
        << true << "0:13"
        << "1:05" << 0.2 << "";
    QTest::newRow("paused") << Report{P::PausedState, P::BufferedMedia, 32'500, 65'000, true, false}
                            << "播放" << true << true << "0:32"
                            << "1:05" << 0.5 << "";
    QTest::newRow("ended") << Report{P::StoppedState, P::EndOfMedia, 65'000, 65'000, true, false}
                           << "播放" << true << true << "1:05"
                           << "1:05" << 1.0 << "";
    // A stream's clock may run past the length its header gave.
    QTest::newRow("past the end")
        << Report{P::PlayingState, P::BufferedMedia, 70'000, 65'000, true, false} << "暂停" << true
        << true << "1:05"
        << "1:05" << 1.0 << "";
    QTest::newRow("not seekable") << Report{P::PlayingState, P::BufferedMedia,
                                            5'000,           65'000,
                                            false,           false}
                                  << "暂停" << true << false << "0:05"
                                  << "1:05" << 5.0 / 65 << "";
    QTest::newRow("no length yet")
        << Report{P::PlayingState, P::BufferedMedia, 5'000, 0, true, false} << "暂停" << true
        << false << "0:05"
        << "--:--" << 0.0 << "";
    QTest::newRow("invalid") << Report{P::StoppedState, P::InvalidMedia, 0, 0, false, false}
                             << "播放" << false << false << "0:00"
                             << "--:--" << 0.0 << "无法播放此文件。";
    QTest::newRow("failed after loading")
        << Report{P::StoppedState, P::LoadedMedia, 0, 65'000, true, true} << "播放" << false
        << false << "0:00"
        << "1:05" << 0.0 << "无法播放此文件。";
}

void MediaPreviewViewModelTests::bar() {
    QFETCH(Report, report);
    MediaPreviewViewModel model;
    model.setReport(report);
    QTEST(model.label(), "label");
    QCOMPARE(model.symbol(), model.playing() ? "pause.fill" : "play.fill");
    QTEST(model.playEnabled(), "playEnabled");
    QTEST(model.seekEnabled(), "seekEnabled");
    QTEST(model.elapsed(), "elapsed");
    QTEST(model.total(), "total");
    QTEST(model.progress(), "progress");
    QTEST(model.notice(), "notice");
    QCOMPARE(model.progressAccessibleName(),
             QStringLiteral("播放进度 %1 / %2").arg(model.elapsed(), model.total()));
}

void MediaPreviewViewModelTests::anIdenticalReportAnnouncesNothing() {
    MediaPreviewViewModel model;
    QSignalSpy changed(&model, &MediaPreviewViewModel::changed);
    const Report playing{
        QMediaPlayer::PlayingState, QMediaPlayer::BufferedMedia, 1'000, 2'000, true, false};
    model.setReport(playing);
    model.setReport(playing);
    QCOMPARE(changed.count(), 1);
}

void MediaPreviewViewModelTests::aGeneratedTonePlaysSeeksAndEnds() {
    QTemporaryDir folder;
    Playback playback(written(folder, "tone.wav", mediasupport::tone(4'000)));
    MediaPreviewViewModel& model = playback.model;
    // Nothing plays before the file is read.
    model.toggle();
    QTRY_VERIFY_WITH_TIMEOUT(model.playEnabled(), kWait);
    QCOMPARE(model.total(), "0:04");
    QVERIFY(model.seekEnabled());
    model.toggle();
    QTRY_VERIFY_WITH_TIMEOUT(model.playing(), kWait);
    QCOMPARE(model.label(), "暂停");
    QTRY_VERIFY_WITH_TIMEOUT(model.progress() > 0, kWait);
    // Seeking while paused: the elapsed time stands at the seek, however slow the machine.
    model.toggle();
    QTRY_VERIFY_WITH_TIMEOUT(!model.playing(), kWait);
    model.seek(0.75);
    QTRY_COMPARE_WITH_TIMEOUT(model.elapsed(), "0:03", kWait);
    model.toggle();
    QTRY_COMPARE_WITH_TIMEOUT(model.progress(), 1.0, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!model.playing(), kWait);
    QCOMPARE(model.elapsed(), "0:04");
}

void MediaPreviewViewModelTests::aDamagedFileSaysItCannotPlay() {
    QTemporaryDir folder;
    Playback playback(written(folder, "broken.wav", "not a sound at all"));
    QTRY_COMPARE_WITH_TIMEOUT(playback.model.notice(), "无法播放此文件。", kWait);
    QVERIFY(!playback.model.playEnabled());
    playback.model.toggle();
    QVERIFY(!playback.model.playing());
}

void MediaPreviewViewModelTests::aLoadingThatNeverEndsSaysItCannotPlay() {
    MediaPreviewViewModel model;
    model.setLoadingLimit(std::chrono::milliseconds(50));
    model.setReport({QMediaPlayer::StoppedState, QMediaPlayer::LoadingMedia, 0, 0, false, false});
    QCOMPARE(model.notice(), "正在加载…");
    QTRY_COMPARE_WITH_TIMEOUT(model.notice(), "无法播放此文件。", kWait);
    QVERIFY(!model.playEnabled());
    QVERIFY(!model.seekEnabled());
}

void MediaPreviewViewModelTests::aLoadThatEndsAfterTheBoundStillPlays() {
    MediaPreviewViewModel model;
    model.setLoadingLimit(std::chrono::milliseconds(50));
    model.setReport({QMediaPlayer::StoppedState, QMediaPlayer::LoadingMedia, 0, 0, false, false});
    QTRY_COMPARE_WITH_TIMEOUT(model.notice(), "无法播放此文件。", kWait);
    model.setReport({QMediaPlayer::StoppedState, QMediaPlayer::LoadedMedia, 0, 4'000, true, false});
    QCOMPARE(model.notice(), "");
    QVERIFY(model.playEnabled());
}

// A player may report its loading before it announces the new source: the source's own bound
// still runs out.
void MediaPreviewViewModelTests::aNewSourceIsBoundedWhenItsLoadingReadsAsBefore() {
    QMediaPlayer player;
    MediaPreviewViewModel model;
    model.setLoadingLimit(std::chrono::milliseconds(50));
    model.setPlayer(&player);
    QCOMPARE(model.notice(), "正在加载…");
    emit player.sourceChanged(QUrl(QStringLiteral("file:///broken.mp4")));
    QTRY_COMPARE_WITH_TIMEOUT(model.notice(), "无法播放此文件。", kWait);
}

void MediaPreviewViewModelTests::aBrokenMP4NeverStaysLoading() {
    QTemporaryDir folder;
    const QList<QByteArray> files = mediasupport::damagedMP4s();
    std::vector<std::unique_ptr<Playback>> playbacks;
    // Each damaged file opened five times, all at once, as previews opened one after another
    // overlap while the earlier ones close.
    for (qsizetype file = 0; file < files.size(); ++file) {
        const QUrl url = written(folder, QStringLiteral("broken%1.mp4").arg(file), files.at(file));
        for (int opening = 0; opening < 5; ++opening)
            playbacks.push_back(std::make_unique<Playback>(url));
    }
    // The loading bound and then some; a machine with every core busy stays inside it.
    constexpr int kBound = 60'000;
    for (const auto& playback : playbacks) {
        QTRY_COMPARE_WITH_TIMEOUT(playback->model.notice(), "无法播放此文件。", kBound);
        QVERIFY(!playback->model.playEnabled());
    }
}

void MediaPreviewViewModelTests::aVideoShowsItsFirstFrameAndTheFrameItSeeksToWhilePaused() {
    QTemporaryDir folder;
    // Four seconds at four frames a second: red, green, blue, yellow in turn.
    const QUrl url =
        written(folder, "clip.avi",
                mediasupport::movie(64, 48, 4, {Qt::red, Qt::green, Qt::blue, Qt::yellow}));
    QVideoSink sink;
    QMediaPlayer player;
    player.setVideoSink(&sink);
    MediaPreviewViewModel model;
    model.setPlayer(&player);
    player.setSource(url);
    QTRY_VERIFY_WITH_TIMEOUT(sink.videoFrame().isValid(), kWait);
    QVERIFY(!model.playing());
    QCOMPARE(model.elapsed(), "0:00");
    QVERIFY(sink.videoFrame().toImage().pixelColor(8, 8).red() > 200);
    QTRY_VERIFY_WITH_TIMEOUT(model.seekEnabled(), kWait);
    // Frame 10 of 16 at 65 per cent: blue.
    model.seek(0.65);
    QTRY_VERIFY_WITH_TIMEOUT(sink.videoFrame().startTime() >= 2'500'000, kWait);
    QVERIFY(!model.playing());
    QVERIFY(sink.videoFrame().toImage().pixelColor(8, 8).blue() > 200);
}

QTEST_MAIN(MediaPreviewViewModelTests)
