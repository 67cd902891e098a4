import QtQuick
import QtQuick.Controls
import Orvanta.UI

// Above the oldest row while older history exists: loading, a failed page's retry, or the hint
// to pull for more.
Item {
    id: root

    property int mode: ChatChoice.NoHistory

    signal retry
    signal pull

    objectName: "chat.history"
    height: root.mode === ChatChoice.NoHistory ? 0 : 44
    visible: root.mode !== ChatChoice.NoHistory

    Row {
        anchors.centerIn: parent
        spacing: 6
        visible: root.mode === ChatChoice.LoadingHistory

        BusyIndicator {
            width: 18
            height: 18
            running: parent.visible
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "加载中…"
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }
    }

    AbstractButton {
        objectName: "chat.history.retry"
        anchors.fill: parent
        visible: root.mode === ChatChoice.RetryHistory
        onClicked: root.retry()

        Text {
            anchors.centerIn: parent
            text: "加载失败，点按重试"
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }
    }

    Text {
        objectName: "chat.history.pull"
        anchors.centerIn: parent
        visible: root.mode === ChatChoice.PullHistory
        text: "下拉查看更早消息"
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.muted
        Accessible.name: "加载更早消息"
        Accessible.onPressAction: root.pull()
    }
}
