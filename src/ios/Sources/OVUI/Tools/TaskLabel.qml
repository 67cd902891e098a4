import QtQuick
import Orvanta.UI

// The label of a task notice: the checklist mark and the task's title, with the detail above it.
Rectangle {
    id: root

    property string title
    property string detail

    implicitWidth: Math.min(240, row.implicitWidth + 16)
    implicitHeight: row.implicitHeight + 16
    width: implicitWidth
    height: implicitHeight
    radius: 12
    color: Style.color.surface
    border.width: 1
    border.color: Style.color.line

    Row {
        id: row
        x: 8
        y: 8
        spacing: 7

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 26
            height: 26
            radius: 7
            color: Style.color.actionPrimary

            SymbolImage {
                anchors.centerIn: parent
                name: "checklist"
                size: 14
                color: "#22252a"
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            Text {
                width: Math.min(implicitWidth, 240 - 16 - 26 - 7)
                visible: root.detail !== ""
                text: root.detail
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Style.weighted(Style.font.copy, Font.Medium)
                color: Style.color.ink
            }

            Text {
                width: Math.min(implicitWidth, 240 - 16 - 26 - 7)
                text: root.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: root.detail !== "" ? Style.font.meta : Style.font.copy
                color: root.detail !== "" ? Style.color.muted : Style.color.ink
            }
        }
    }
}
