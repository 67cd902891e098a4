import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One step of a breadcrumb: its title, at least 44 points high, all of it tappable.
AbstractButton {
    id: root

    property bool muted: false

    implicitWidth: Math.max(44, label.implicitWidth + 8)
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Style.font.copy
        color: root.enabled && !root.muted ? Style.color.ink : Style.color.muted
    }
}
