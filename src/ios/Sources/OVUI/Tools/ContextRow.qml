import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One agent of the context popover: avatar, ring, name, figures, status and the action cell.
Item {
    id: root

    property contextMeterRow row
    property AppStore store
    property string roomID
    signal tapped

    objectName: "context.row." + root.row.id
    implicitHeight: Math.max(44, texts.implicitHeight)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7

        Avatar {
            objectName: "context.avatar"
            anchors.verticalCenter: parent.verticalCenter
            side: 24
            store: root.store
            roomID: root.roomID
            userID: root.row.id
        }

        UsageRing {
            anchors.verticalCenter: parent.verticalCenter
            fraction: root.row.fraction
            tint: root.row.tinted ? root.row.tint : Style.color.muted
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            // Clear of the action cell, which keeps the row's trailing edge.
            width: root.width - 24 - 16 - 14 - 7 - cell.width
            spacing: 3

            Text {
                width: parent.width
                text: root.row.name
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideMiddle
                font: Style.font.copy
                color: Style.color.ink
            }

            Text {
                objectName: "context.summary." + root.row.id
                visible: root.row.summary !== ""
                width: parent.width
                text: root.row.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color.muted
            }

            Text {
                objectName: "context.status." + root.row.id
                visible: root.row.status !== ""
                width: parent.width
                text: root.row.status
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.meta
                color: Style.color[root.row.statusColor]
            }
        }
    }

    Item {
        id: cell
        objectName: "context.action." + root.row.id
        anchors.right: parent.right
        width: Math.max(44, kind === "label" ? labelText.implicitWidth : content.implicitWidth)
        height: Math.max(44, root.height)

        readonly property string kind: root.row.actionKind

        BusyIndicator {
            anchors.centerIn: parent
            width: 20
            height: 20
            visible: cell.kind === "progress"
            running: visible
        }

        Text {
            id: labelText
            anchors.centerIn: parent
            visible: cell.kind === "label"
            text: root.row.actionText
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color.muted
        }

        AbstractButton {
            id: content
            objectName: "context.tap." + root.row.id
            anchors.centerIn: parent
            visible: cell.kind === "button" || cell.kind === "optimize"
            implicitWidth: Math.max(44, label.implicitWidth)
            height: 44
            Accessible.role: Accessible.Button
            Accessible.name: root.row.actionAccessible !== "" ? root.row.actionAccessible : root.row.actionText
            ToolTip.text: root.row.actionTooltip
            ToolTip.visible: hovered && root.row.actionTooltip !== ""
            onClicked: root.tapped()

            Row {
                id: label
                anchors.centerIn: parent
                spacing: 3

                ContextWand {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: cell.kind === "optimize"
                    color: Style.color.running
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.row.actionText
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.running
                }
            }
        }
    }
}
