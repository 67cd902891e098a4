import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One button of the bottom tab bar: its symbol over its label; the selected one sits on a square
// of the selection colour.
AbstractButton {
    id: root

    property string label: ""
    property string symbol: ""
    property bool current: false

    implicitHeight: Math.max(54, column.implicitHeight + 8)
    Accessible.role: Accessible.PageTab
    Accessible.name: root.label
    Accessible.selected: root.current

    Rectangle {
        objectName: root.objectName + ".selection"
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height)
        height: width
        radius: 8
        visible: root.current
        color: Style.color.selected
    }

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 4

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.symbol
            size: Style.font.bodyCapped.pixelSize
            color: Style.color.ink
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.label
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.ink
        }
    }
}
