import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: top

    width: 390
    height: 844

    FileFixture {
        id: files
    }

    Component {
        id: previewComponent

        QuickPreview {
            width: 390
            height: 600
        }
    }

    WallClockTestCase {
        name: "MediaPreview"
        when: windowShown

        function open(url) {
            const preview = createTemporaryObject(previewComponent, top, {
                "url": url
            });
            tryVerify(() => findChild(preview, "quickPreview.play") !== null);
            return preview;
        }

        // Every value `prop` of `item` takes from now on, so that a state that passes quickly on
        // a loaded machine is still seen.
        function valuesOf(item, prop) {
            const values = [item[prop]];
            item[prop + "Changed"].connect(() => values.push(item[prop]));
            return values;
        }

        function test_aToneOpensReadyToPlayWithItsLength() {
            const preview = open(files.audio("提示音.wav", 4000));
            const play = findChild(preview, "quickPreview.play");
            tryVerify(() => play.enabled, 10000);
            compare(findChild(preview, "quickPreview.total").text, "0:04");
            compare(findChild(preview, "quickPreview.elapsed").text, "0:00");
            compare(findChild(preview, "quickPreview.audio").text, "提示音.wav");
            // The file's size under its name, as the file rows write it, above the transport.
            const size = findChild(preview, "quickPreview.size");
            verify(size.visible);
            verify(/^\d+ KB$/.test(size.text), size.text);
            verify(size.mapToItem(preview, 0, size.height).y <= play.mapToItem(preview, 0, 0).y);
            verify(!findChild(preview, "quickPreview.notice").visible);
            verify(findChild(preview, "quickPreview.scrubber").enabled);
            compare(play.label, "播放");
        }

        function test_playingThenSeekingMovesTheElapsedTime() {
            const preview = open(files.audio("会议录音.wav", 6000));
            const play = findChild(preview, "quickPreview.play");
            const elapsed = findChild(preview, "quickPreview.elapsed");
            const scrubber = findChild(preview, "quickPreview.scrubber");
            tryVerify(() => play.enabled, 10000);
            mouseClick(play);
            tryCompare(play, "label", "暂停", 10000);
            // A second into the six.
            tryVerify(() => scrubber.value >= 1 / 6, 10000);
            mouseClick(play);
            tryCompare(play, "label", "播放", 10000);
            // Paused, the elapsed time stands where playing took it.
            verify(elapsed.text !== "0:00", elapsed.text);
            // Seventy per cent along the track of six seconds: into the fifth second.
            mouseClick(scrubber, scrubber.leftPadding + scrubber.availableWidth * 0.7,
                       scrubber.height / 2);
            tryCompare(elapsed, "text", "0:04", 10000);
            tryVerify(() => Math.abs(scrubber.value - 0.7) < 0.05, 10000);
            compare(play.label, "播放");
        }

        function test_aHeldHandleStaysWhileTheFilePlaysOn() {
            const preview = open(files.audio("长会.wav", 6000));
            const play = findChild(preview, "quickPreview.play");
            const elapsed = findChild(preview, "quickPreview.elapsed");
            const scrubber = findChild(preview, "quickPreview.scrubber");
            tryVerify(() => play.enabled, 10000);
            mouseClick(play);
            tryCompare(play, "label", "暂停", 10000);
            const x = scrubber.leftPadding + scrubber.availableWidth * 0.2;
            mousePress(scrubber, x, scrubber.height / 2);
            tryCompare(elapsed, "text", "0:02", 10000);
            verify(Math.abs(scrubber.value - 0.2) < 0.05, scrubber.value);
            mouseRelease(scrubber, x, scrubber.height / 2);
            tryVerify(() => scrubber.value > 0.3, 10000);
        }

        function test_aToneThatEndsOffersPlayAgain() {
            const preview = open(files.audio("短.wav", 1500));
            const play = findChild(preview, "quickPreview.play");
            tryVerify(() => play.enabled, 10000);
            const labels = valuesOf(play, "label");
            mouseClick(play);
            tryVerify(() => labels.includes("暂停") && play.label === "播放", 10000,
                      "the pause label while it played, then play again");
            compare(findChild(preview, "quickPreview.elapsed").text, "0:01");
            compare(findChild(preview, "quickPreview.scrubber").value, 1);
            verify(play.enabled);
        }

        function test_aVideoFillsTheWidthOverTheSameBar() {
            const preview = open(files.video("录屏.avi", 160, 90, 3, ["#2f6fd6", "#d6492f"]));
            const play = findChild(preview, "quickPreview.play");
            const video = findChild(preview, "quickPreview.video");
            tryVerify(() => play.enabled, 10000);
            compare(findChild(preview, "quickPreview.total").text, "0:03");
            verify(video.visible);
            compare(video.width, preview.width);
            verify(video.y + video.height <= play.parent.y);
            verify(!findChild(preview, "quickPreview.audio").visible);
            tryVerify(() => video.contentRect.width === preview.width, 10000);
            const elapsed = findChild(preview, "quickPreview.elapsed");
            mouseClick(play);
            tryVerify(() => elapsed.text !== "0:00", 10000, "the elapsed time to move");
        }

        function test_aFileThatIsNotSoundSaysSoAndDisablesTheBar() {
            const preview = open(files.text("坏.wav", "不是声音"));
            const notice = findChild(preview, "quickPreview.notice");
            tryCompare(notice, "text", "无法播放此文件。", 10000);
            verify(notice.visible);
            verify(!findChild(preview, "quickPreview.play").enabled);
            verify(!findChild(preview, "quickPreview.scrubber").enabled);
            compare(findChild(preview, "quickPreview.total").text, "--:--");
        }
    }
}
