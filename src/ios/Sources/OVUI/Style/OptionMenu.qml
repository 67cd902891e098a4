pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A small menu of options under its button: each option a {text, name, destructive, pick} map,
// with an optional `symbol` drawn before its text, whose pick runs when it is tapped; the menu
// closes then. An option with `heading` true is the title of the options under it, not a choice. The options in force are marked. The
// menu keeps clear of the window's edges.
Popup {
    id: root

    property var options: []
    //! Per option, whether it is in force; apart from the options, so that a change redraws
    //! only the marks.
    property var checks: []

    padding: 4
    margins: 8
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
                required property int index
                readonly property bool inForce: root.checks[item.index] === true

                objectName: item.modelData.name
                text: item.modelData.text
                enabled: item.modelData.heading !== true
                width: parent ? parent.width : 0
                implicitWidth: label.x + label.implicitWidth + 12 + mark.width + 8
                implicitHeight: Math.max(44, label.implicitHeight + 12)
                Accessible.role: item.enabled ? Accessible.MenuItem : Accessible.StaticText
                Accessible.name: item.modelData.text
                Accessible.checkable: root.checks.length > 0
                Accessible.checked: item.inForce
                onClicked: {
                    item.modelData.close();
                    item.modelData.pick();
                }

                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: item.pressed ? Style.color.selected : "transparent"
                }

                SymbolImage {
                    id: icon
                    objectName: item.objectName + ".icon"
                    visible: name !== ""
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: item.modelData.symbol ?? ""
                    size: Style.font.copy.pixelSize
                    color: label.color
                    Accessible.ignored: true
                }

                Text {
                    id: label
                    x: icon.visible ? icon.x + icon.width + 8 : 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: item.modelData.text
                    textFormat: Text.PlainText
                    font: item.enabled ? Style.font.copy : Style.font.meta
                    color: !item.enabled ? Style.color.muted : item.modelData.destructive ? Style.color.danger : Style.color.ink
                }

                SymbolImage {
                    id: mark
                    objectName: item.objectName + ".check"
                    visible: item.inForce
                    x: parent.width - width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "checkmark"
                    size: Style.font.copy.pixelSize
                    color: Style.color.ink
                }
            }
        }
    }
}
