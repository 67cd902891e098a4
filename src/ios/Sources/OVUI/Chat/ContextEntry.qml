import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A tappable entry of the room context: a task's title, or an activity's sender, time and summary.
AbstractButton {
    id: root

    required property var modelData

    signal tapped(string id)

    objectName: "chat.context.entry." + root.modelData.id
    width: parent ? parent.width : 0
    height: Math.max(44, lines.implicitHeight + 8)
    onClicked: root.tapped(root.modelData.id)

    Column {
        id: lines
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        // The sender on one line at the leading edge, the time at the trailing one.
        Item {
            visible: (root.modelData.name ?? "") !== ""
            width: parent.width
            height: Math.max(sender.implicitHeight, time.implicitHeight)

            Text {
                id: sender
                width: parent.width - time.width - 8
                text: root.modelData.name ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Style.font.meta
                color: Style.color.muted
            }

            Text {
                id: time
                anchors.right: parent.right
                text: root.modelData.time ?? ""
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }

        Text {
            width: parent.width
            text: root.modelData.title ?? root.modelData.summary ?? ""
            textFormat: Text.PlainText
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font: Style.font.copy
            color: Style.color.ink
        }
    }
}
