import QtQuick
import QtQuick.Controls
import Orvanta.UI

// An image file as a tile: its thumbnail in a 174 × 138 frame over the canvas, its own name
// under it; one button "查看原图 " + name.
AbstractButton {
    id: root

    property AppStore store
    property string uri: ""
    property string name: ""

    implicitWidth: 174
    implicitHeight: 138 + 4 + label.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: "查看原图 " + root.name

    Rectangle {
        width: 174
        height: 138
        radius: 10
        color: Style.color.canvas

        ImageThumbnail {
            objectName: "imageTile.thumbnail"
            anchors.fill: parent
            store: root.store
            uri: root.uri
        }
    }

    Text {
        id: label
        y: 142
        width: Math.min(174, implicitWidth)
        text: root.name
        textFormat: Text.PlainText
        elide: Text.ElideMiddle
        font: Style.font.meta
        color: Style.color.ink
    }
}
