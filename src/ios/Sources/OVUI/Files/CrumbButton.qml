import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One step of a breadcrumb: its title in full, at least 44 points high and as high as the title
// at large text sizes, all of it tappable.
AbstractButton {
    id: root

    property bool muted: false

    implicitWidth: Math.max(44, label.implicitWidth + 8)
    implicitHeight: Math.max(44, label.implicitHeight)
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    Text {
        id: label
        objectName: "crumbButton.label"
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: Style.font.copy
        color: root.enabled && !root.muted ? Style.color.ink : Style.color.muted
    }
}
