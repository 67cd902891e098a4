import QtQuick
import Orvanta.UI

// The first connection failed: the store's text and "立即重试".
Flickable {
    id: root

    property string message: ""
    property bool retryEnabled: true
    signal retry

    contentHeight: Math.max(height, column.implicitHeight + 40)
    clip: true

    Column {
        id: column
        width: root.width - 40
        x: 20
        y: Math.max(20, (root.height - implicitHeight) / 2)
        spacing: 10

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "wifi.exclamationmark"
            size: 28
            color: Style.color.muted
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "正在重新连接"
            font: Style.font.bar
            color: Style.color.ink
        }

        Text {
            objectName: "root.connectionError"
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: Style.font.copy
            color: Style.color.muted
        }

        ActionButton {
            objectName: "root.retryConnection"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "立即重试"
            enabled: root.retryEnabled
            onClicked: root.retry()
        }
    }
}
