import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One button of the tools strip: its symbol in a 44-point frame, the red dot of unseen task
// changes and a bounce on every notice arrival (the target button only).
AbstractButton {
    id: root

    property string symbol
    property bool target: false
    property bool badge: false
    property int pulse: 0

    width: 44
    height: 44
    Accessible.role: Accessible.Button
    Accessible.description: root.badge ? "任务有新进展" : ""

    SymbolImage {
        id: image
        anchors.centerIn: parent
        name: root.symbol
        size: 16
        color: Style.color.ink

        SequentialAnimation {
            id: bounce
            NumberAnimation { target: image; property: "scale"; to: 1.25; duration: 120 }
            NumberAnimation { target: image; property: "scale"; to: 1; duration: 160 }
        }
    }

    onPulseChanged: {
        if (root.target && !Environment.reduceMotion)
            bounce.restart();
    }

    Rectangle {
        objectName: root.objectName + ".badge"
        visible: root.badge
        width: 8
        height: 8
        radius: 4
        x: image.x + image.width - 4 + 5
        y: image.y - 4 - 4 + 4
        color: Style.color.danger
        border.width: 1
        border.color: Style.color.surface
    }
}
