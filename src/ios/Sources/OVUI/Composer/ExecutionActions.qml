import QtQuick
import Orvanta.UI

// The actions of the execution the composer addresses, in the timeline row it belongs to: the
// note on a refused stop, then the stop button, as the composer's controls show them.
Row {
    id: root

    property ChatViewModel chat

    spacing: 6

    ExecutionActionsViewModel {
        id: actions
        chat: root.chat
    }

    Text {
        objectName: "execution.stopRejected"
        anchors.verticalCenter: parent.verticalCenter
        visible: actions.noteVisible
        text: "停止被拒绝"
        textFormat: Text.PlainText
        font: Style.font.meta
        color: Style.color.danger
    }

    StopLabel {
        objectName: "execution.stop"
        visible: actions.stopVisible
        enabled: actions.stopEnabled
        onClicked: actions.stop()
    }
}
