import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The header of one sub-agent's group: portrait, name, task, status and chevron; a tap opens or
// closes the group's rows.
AbstractButton {
    id: root

    required property var line

    objectName: "chat.subagent." + root.line.rowKey.slice("group:child-".length)
    implicitHeight: Math.max(root.line.rowHeight, content.implicitHeight)
    Accessible.role: Accessible.Button
    Accessible.name: root.line.name
    Accessible.description: root.line.expanded ? "已展开" : "已折叠"

    RowLayout {
        id: content
        width: parent.width - 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5

        Image {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            source: Portraits.image(root.line.portrait)
            sourceSize.width: 36
            sourceSize.height: 36
            Accessible.ignored: true
        }

        Text {
            Layout.maximumWidth: 120
            text: root.line.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Style.weighted(Style.font.meta, Font.Medium)
            color: Style.color.ink
        }

        Text {
            Layout.fillWidth: true
            text: root.line.task
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Style.font.meta
            color: Style.color.muted
        }

        Text {
            objectName: root.objectName + ".status"
            text: root.line.status
            textFormat: Text.PlainText
            font: Style.font.meta
            color: Style.color[root.line.statusColor]
        }

        SymbolImage {
            name: root.line.expanded ? "chevron.down" : "chevron.right"
            size: 11
            color: Style.color.muted
        }
    }
}
