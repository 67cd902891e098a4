import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A tappable entry of the room context: a task's title, or an activity's sender, time and summary.
AbstractButton {
    id: root

    property string entryID
    // The sender and time line; empty for a task.
    property string name
    property string time
    property string line

    signal tapped(string id)

    objectName: "chat.context.entry." + root.entryID
    width: parent ? parent.width : 0
    height: Math.max(44, lines.implicitHeight + 8)
    onClicked: root.tapped(root.entryID)

    Column {
        id: lines
        width: parent.width
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        // The sender on one line at the leading edge, the time at the trailing one.
        Item {
            visible: root.name !== ""
            width: parent.width
            height: Math.max(sender.implicitHeight, time.implicitHeight)

            Text {
                id: sender
                width: parent.width - time.width - 8
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Style.font.meta
                color: Style.color.muted
            }

            Text {
                id: time
                anchors.right: parent.right
                text: root.time
                textFormat: Text.PlainText
                font: Style.font.meta
                color: Style.color.muted
            }
        }

        Text {
            width: parent.width
            text: root.line
            textFormat: Text.PlainText
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            font: Style.font.copy
            color: Style.color.ink
        }
    }
}
