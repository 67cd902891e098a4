import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// A folding group of the trace views: its label at least 44 points high, and when open its text
// as a tool value in code text.
ColumnLayout {
    id: root

    property string title: ""
    property bool expanded: false
    property string content: ""
    signal toggled

    spacing: 4

    AbstractButton {
        objectName: root.objectName + ".label"
        Layout.fillWidth: true
        implicitHeight: Math.max(44, label.implicitHeight)
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        onClicked: root.toggled()

        RowLayout {
            anchors.fill: parent

            SymbolImage {
                name: root.expanded ? "chevron.down" : "chevron.right"
                size: Style.font.meta.pixelSize
                color: Style.color.muted
                Accessible.ignored: true
            }

            Text {
                id: label
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.ink
            }
        }
    }

    ToolValue {
        objectName: root.objectName + ".content"
        Layout.fillWidth: true
        visible: root.expanded
        text: root.expanded ? root.content : ""
        code: true
    }
}
