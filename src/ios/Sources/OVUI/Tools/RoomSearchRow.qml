import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One hit of the room search: the sender, the time and the exit of the matched step, the
// excerpt with the term set off, and the step's command or target.
AbstractButton {
    id: root

    property roomSearchHit row
    readonly property bool large: Environment.accessibilitySize

    objectName: root.row.identifier
    implicitHeight: Math.max(44, label.implicitHeight + 8)
    Accessible.role: Accessible.Button
    Accessible.name: root.row.accessibleName
    Accessible.description: root.row.accessibleValue

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    Column {
        id: label
        y: 4
        width: parent.width
        spacing: 2

        Item {
            width: parent.width
            height: head.implicitHeight

            Row {
                id: head
                width: parent.width
                spacing: 6

                Text {
                    width: parent.width - exit.width - date.implicitWidth - 12
                    text: root.row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Style.font.meta
                    color: Style.color.muted
                }

                Text {
                    id: exit
                    visible: !root.large && root.row.exitLabel !== ""
                    width: visible ? implicitWidth : 0
                    text: root.row.exitLabel
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: root.row.exitFailed ? Style.color.danger : Style.color.muted
                }

                Text {
                    id: date
                    text: root.row.date
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }
        }

        Text {
            visible: root.large && root.row.exitLabel !== ""
            text: root.row.exitLabel
            textFormat: Text.PlainText
            font: Style.font.meta
            color: root.row.exitFailed ? Style.color.danger : Style.color.muted
        }

        Text {
            objectName: root.row.identifier + ".excerpt"
            width: parent.width
            text: root.escaped(root.row.before) + "<b><font color=\"" + Style.color.running + "\">"
                  + root.escaped(root.row.match) + "</font></b>" + root.escaped(root.row.after)
            textFormat: Text.StyledText
            wrapMode: Text.Wrap
            maximumLineCount: root.row.hint !== "" && !root.large ? 1 : 2
            elide: Text.ElideRight
            font: Style.font.copy
            color: Style.color.ink
        }

        Text {
            width: parent.width
            visible: root.row.hint !== ""
            text: root.row.hint
            textFormat: Text.PlainText
            maximumLineCount: root.large ? (root.row.exitLabel !== "" ? 2 : 5) : 1
            wrapMode: Text.Wrap
            elide: Text.ElideMiddle
            font: Style.font.copy
            color: Style.color.muted
        }
    }
}
