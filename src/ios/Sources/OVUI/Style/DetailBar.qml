import QtQuick
import Orvanta.UI

// The title bar of a detail screen: the title, verbatim, in the centre.
Rectangle {
    id: root

    required property string title

    implicitHeight: 44
    color: Style.color.surface

    Text {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 88)
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        font: Style.font.bar
        color: Style.color.ink
        Accessible.role: Accessible.Heading
    }
}
