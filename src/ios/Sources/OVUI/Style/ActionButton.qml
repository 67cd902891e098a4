import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The shared action button: primary (green fill) or secondary (outlined surface). The pill is at
// least 44 × 28; the touch target around it at least 44 high, and all of it takes taps.
AbstractButton {
    id: root

    property bool primary: false

    ActionStyle {
        id: look
        primary: root.primary
        enabled: root.enabled
        pressed: root.pressed
    }

    implicitWidth: Math.max(44, label.implicitWidth + 16)
    implicitHeight: Math.max(44, pill.height)
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    Rectangle {
        id: pill
        objectName: "actionButton.pill"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: Math.max(28, label.implicitHeight + 8)
        radius: 6
        color: Style.color[look.fill]
        border.width: look.outlined ? 1 : 0
        border.color: Style.color.line

        Text {
            id: label
            anchors.centerIn: parent
            text: root.text
            textFormat: Text.PlainText
            font: Style.weighted(Style.font.copy, look.mediumWeight ? Font.Medium : Font.Normal)
            color: Style.color[look.label]
        }
    }
}
