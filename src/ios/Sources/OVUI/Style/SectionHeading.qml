import QtQuick
import Orvanta.UI

// A section heading of the home pages (also their empty-list texts): meta text in the muted
// colour, 16 points of space above and 4 below.
Item {
    id: root

    property string text: ""

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 20
    Accessible.role: Accessible.Heading
    Accessible.name: root.text

    Text {
        id: label
        y: 16
        width: parent.width
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.meta
        color: Style.color.muted
    }
}
