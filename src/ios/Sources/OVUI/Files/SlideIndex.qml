import QtQuick
import Orvanta.UI
import Orvanta.Media

// The page index beside a slide on a phone held sideways: one dot per slide, dragged over to
// pick one (its number shows beside the strip); with too many slides for the height, a
// scrolling list of dots to tap.
Item {
    id: root

    property SlidesPreviewViewModel model

    implicitWidth: 44
    onHeightChanged: if (model)
                         model.stripHeight = height
    onModelChanged: if (model)
                        model.stripHeight = height

    Item {
        id: column
        objectName: "slides.index"
        visible: root.model && !root.model.dense
        width: 44
        height: root.model ? root.model.step * root.model.count : 0
        anchors.verticalCenter: parent.verticalCenter
        Accessible.role: Accessible.Slider
        Accessible.name: root.model ? root.model.pageLabel : ""
        Accessible.onIncreaseAction: root.model.move(root.model.page + 1)
        Accessible.onDecreaseAction: root.model.move(root.model.page - 1)

        Column {
            Repeater {
                model: column.visible ? Math.max(0, root.model.count) : 0
                delegate: SlideIndexDot {}
                onItemAdded: (index, item) => {
                    item.cellHeight = Qt.binding(() => root.model.step);
                    item.activeDot = Qt.binding(() => root.model.activeDot);
                    item.page = Qt.binding(() => root.model.page);
                }
            }
        }

        Rectangle {
            objectName: "slides.index.badge"
            visible: root.model && root.model.hovering >= 0
            x: -30
            y: root.model ? root.model.hovering * root.model.step + (root.model.step - height) / 2 : 0
            width: badge.implicitWidth + 16
            height: badge.implicitHeight + 8
            radius: height / 2
            color: Style.color.ink

            Text {
                id: badge
                anchors.centerIn: parent
                text: root.model ? root.model.hovering + 1 : ""
                font: Style.font.copy
                color: Style.color.surface
            }
        }

        MouseArea {
            anchors.fill: parent
            preventStealing: true
            onPressed: mouse => root.model.hover(mouse.y)
            onPositionChanged: mouse => root.model.hover(mouse.y)
            onReleased: mouse => root.model.release(mouse.y)
        }
    }

    Flickable {
        id: list
        objectName: "slides.index.list"
        anchors.fill: parent
        visible: root.model && root.model.dense
        clip: true
        contentHeight: dots.height

        Column {
            id: dots

            Repeater {
                model: list.visible ? Math.max(0, root.model.count) : 0
                delegate: SlideIndexDot {}
                onItemAdded: (index, item) => {
                    item.activeDot = Qt.binding(() => root.model.activeDot);
                    item.page = Qt.binding(() => root.model.page);
                    item.chosen.connect(root.model.move);
                }
            }
        }

        // The shown slide starts in the middle of the list.
        onVisibleChanged: if (visible)
                              contentY = Math.max(0, Math.min(contentHeight - height,
                                                              root.model.page * 22 + 11 - height / 2))
    }
}
