import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A small menu of options under its button: each option a {text, name, destructive, pick} map,
// whose pick runs when it is tapped; the menu closes then.
Popup {
    id: root

    property var options: []

    padding: 4
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.max(160, column.implicitWidth + 8)

    background: Rectangle {
        radius: 10
        color: Style.color.surface
        border.width: 1
        border.color: Style.color.line
    }

    Column {
        id: column
        width: parent.width

        Repeater {
            model: root.options.map(option => Object.assign({
                        "close": () => root.close()
                    }, option))

            delegate: AbstractButton {
                id: item

                required property var modelData

                objectName: item.modelData.name
                width: parent ? parent.width : 0
                implicitWidth: label.implicitWidth + 24
                implicitHeight: Math.max(44, label.implicitHeight + 12)
                Accessible.role: Accessible.MenuItem
                Accessible.name: item.modelData.text
                onClicked: {
                    item.modelData.close();
                    item.modelData.pick();
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: item.pressed ? Style.color.selected : "transparent"
                }

                Text {
                    id: label
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.text
                    textFormat: Text.PlainText
                    font: Style.font.copy
                    color: item.modelData.destructive ? Style.color.danger : Style.color.ink
                }
            }
        }
    }
}
