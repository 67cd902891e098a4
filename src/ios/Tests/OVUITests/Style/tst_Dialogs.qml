import QtQuick
import QtTest
import Orvanta.UI
import Orvanta.Fixtures

Item {
    id: scene
    width: 390
    height: 844

    ConfirmationDialog {
        id: confirmation
        objectName: "confirm"
        title: "删除这个房间？"
        actions: [{
                "text": "永久删除",
                "role": "destructive"
            }, {
                "text": "取消",
                "role": "cancel"
            }]
    }

    Alert {
        id: alert
        objectName: "alert"
        title: "操作未完成"
        message: "网络连接已中断。"
        actions: [{
                "text": "知道了",
                "role": "cancel"
            }]
    }

    Sheet {
        id: sheet
        detent: Sheet.Medium
    }

    SignalSpy {
        id: confirmed
        target: confirmation
        signalName: "answered"
    }

    SignalSpy {
        id: alerted
        target: alert
        signalName: "answered"
    }

    SignalSpy {
        id: dismissed
        target: sheet
        signalName: "dismissed"
    }

    WallClockTestCase {
        name: "Dialogs"
        when: windowShown

        function init() {
            confirmed.clear();
            alerted.clear();
            dismissed.clear();
        }

        function present(popup) {
            popup.open();
            tryCompare(popup, "opened", true);
            // The popup's columns place their rows in the next layout pass.
            tryVerify(() => popup.contentItem.height > 0 && popup.y + popup.height <= scene.height);
        }

        function test_escapeAnswersCancel() {
            present(confirmation);
            keyClick(Qt.Key_Escape);
            tryCompare(confirmation, "visible", false);
            compare(confirmed.count, 1);
            compare(confirmed.signalArguments[0][0], 1);
        }

        function test_tapOutsideAnswersCancel() {
            present(confirmation);
            mouseClick(scene, 20, 20);
            tryCompare(confirmation, "visible", false);
            compare(confirmed.count, 1);
            compare(confirmed.signalArguments[0][0], 1);
        }

        function test_actionAnswersOnceAndCloses() {
            present(confirmation);
            mouseClick(findChild(confirmation.contentItem, "confirm.action.0"));
            tryCompare(confirmation, "visible", false);
            compare(confirmed.count, 1);
            compare(confirmed.signalArguments[0][0], 0);
        }

        function test_cancelStandsApart() {
            present(confirmation);
            verify(!findChild(confirmation.contentItem, "confirm.action.1").visible);
            mouseClick(findChild(confirmation.contentItem, "confirm.cancel"));
            tryCompare(confirmation, "visible", false);
            compare(confirmed.signalArguments[0][0], 1);
        }

        function test_eachPresentationAnswersAgain() {
            present(confirmation);
            keyClick(Qt.Key_Escape);
            tryCompare(confirmation, "visible", false);
            present(confirmation);
            keyClick(Qt.Key_Escape);
            tryCompare(confirmation, "visible", false);
            compare(confirmed.count, 2);
        }

        function test_alertClosedByEscapeOrTapAnswersItsCancel() {
            present(alert);
            keyClick(Qt.Key_Escape);
            tryCompare(alert, "visible", false);
            present(alert);
            mouseClick(scene, 10, 10);
            tryCompare(alert, "visible", false);
            compare(alerted.count, 2);
            compare(alerted.signalArguments[0][0], 0);
            compare(alerted.signalArguments[1][0], 0);
        }

        function test_sheetReportsEveryDismissal() {
            present(sheet);
            compare(sheet.height, scene.height / 2);
            keyClick(Qt.Key_Escape);
            tryCompare(sheet, "visible", false);
            present(sheet);
            mouseClick(scene, 10, 10);
            tryCompare(sheet, "visible", false);
            compare(dismissed.count, 2);
        }
    }
}
