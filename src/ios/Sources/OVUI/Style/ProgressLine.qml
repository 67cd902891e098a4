import QtQuick
import QtQuick.Controls
import Orvanta.UI

// A thin progress line: the done part in the running colour over a track of the line colour,
// in either colour scheme (the toolkit's own bar keeps a white track in the dark one).
ProgressBar {
    id: root

    contentItem: Item {
        implicitHeight: 4

        Rectangle {
            objectName: "progressLine.done"
            width: parent.width * root.visualPosition
            height: parent.height
            radius: 2
            color: Style.color.running
        }
    }
    background: Rectangle {
        objectName: "progressLine.track"
        implicitHeight: 4
        radius: 2
        color: Style.color.line
    }
}
