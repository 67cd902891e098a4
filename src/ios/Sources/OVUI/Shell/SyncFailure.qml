import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// Sync trouble: the rate-limit countdown, else the reconnecting row with its retry button, else
// nothing at all (no space taken).
Item {
    id: root

    property alias limitedUntil: model.limitedUntil
    property alias failing: model.failing
    signal retryRequested

    SyncFailureViewModel {
        id: model
        onRetryRequested: root.retryRequested()
    }

    visible: model.countdownVisible || model.reconnectingVisible
    implicitHeight: model.countdownVisible ? countdown.implicitHeight
                                           : model.reconnectingVisible ? reconnecting.implicitHeight : 0

    ErrorBanner {
        id: countdown
        objectName: "syncFailure.countdown"
        visible: model.countdownVisible
        width: root.width
        text: model.countdownText
    }

    Rectangle {
        id: reconnecting
        objectName: "syncFailure.reconnecting"
        visible: model.reconnectingVisible
        width: root.width
        implicitHeight: reconnectingRow.implicitHeight
        color: Style.color.canvas

        RowLayout {
            id: reconnectingRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12

            SymbolImage {
                name: "wifi.exclamationmark"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
                Accessible.ignored: true
            }

            Text {
                Layout.fillWidth: true
                text: "正在重新连接…"
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }

            ActionButton {
                objectName: "syncFailure.retry"
                text: "立即重试"
                onClicked: model.retry()
            }
        }
    }
}
