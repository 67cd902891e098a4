import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One picture of a gallery by its state: the preview, the lock of an unavailable image, the
// "photo" symbol of a failed one (with its name when there is room), or a spinner.
Item {
    id: root

    property string phase: "loading"
    property var image
    property string name: ""
    property bool fill: false
    property real radius: 8

    DecodedImage {
        anchors.fill: parent
        visible: root.phase === "preview"
        image: root.image
        fill: root.fill
        radius: root.radius
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 16
        visible: root.phase === "unavailable" || root.phase === "failed"
        spacing: 4

        SymbolImage {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.phase === "unavailable" ? "lock" : "photo"
            size: 18
            color: Style.color.muted
        }

        Text {
            width: parent.width
            visible: !root.fill && text !== ""
            text: root.phase === "unavailable" ? "图片不可用，点按重新查看" : root.name
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: Style.font.meta
            color: Style.color.muted
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: 18
        height: 18
        visible: root.phase === "loading"
        running: visible
    }
}
