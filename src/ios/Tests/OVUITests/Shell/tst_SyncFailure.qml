import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    width: 390
    height: 200

    SyncFailure {
        id: banner
        objectName: "syncFailure"
        width: 390
    }

    SignalSpy {
        id: retries
        target: banner
        signalName: "retryRequested"
    }

    WallClockTestCase {
        name: "SyncFailure"
        when: windowShown

        function init() {
            banner.failing = false;
            banner.limitedUntil = new Date(NaN);
            retries.clear();
        }

        function test_nothingToReportTakesNoSpace() {
            compare(banner.visible, false);
            compare(banner.implicitHeight, 0);
        }

        function test_failingShowsTheReconnectingRow() {
            banner.failing = true;
            verify(banner.visible);
            verify(findChild(banner, "syncFailure.reconnecting").visible);
            verify(!findChild(banner, "syncFailure.countdown").visible);
            mouseClick(findChild(banner, "syncFailure.retry"));
            compare(retries.count, 1);
        }

        function test_countdownWinsOverTheReconnectingRow() {
            banner.failing = true;
            banner.limitedUntil = new Date(Date.now() + 10000);
            const countdown = findChild(banner, "syncFailure.countdown");
            verify(countdown.visible);
            verify(!findChild(banner, "syncFailure.reconnecting").visible);
            verify(countdown.text.startsWith("同步请求过于频繁，"));
            verify(countdown.text.endsWith(" 秒后自动重试。"));
        }
    }
}
