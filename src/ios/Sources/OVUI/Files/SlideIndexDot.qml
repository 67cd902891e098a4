import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One slide's place on the index strip: its dot, larger and dark for the slide shown or pointed
// at, in a cell 44 points wide; a button in the scrolling list of a long deck.
AbstractButton {
    id: root

    required property int index
    property int activeDot
    property int page
    property real cellHeight: 22

    readonly property bool active: index === activeDot

    signal chosen(int index)

    objectName: "slides.index." + index
    width: 44
    height: cellHeight
    Accessible.role: Accessible.Button
    Accessible.name: "第 " + (index + 1) + " 页"
    Accessible.selected: index === page
    onClicked: root.chosen(root.index)

    Rectangle {
        anchors.centerIn: parent
        width: root.active ? 8 : 4
        height: width
        radius: width / 2
        color: root.active ? Style.color.ink : Style.color.muted
        opacity: root.active ? 1 : 0.48
    }
}
