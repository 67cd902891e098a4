import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Orvanta.UI

// The topology tab: the zoom bar, the legend of the statuses, the node cards in their dependency
// rows joined to their upstream nodes, then the node list. A pinch or Ctrl with the wheel zooms;
// below 100 % the cards narrow, above it the drawing is magnified about its top-leading corner.
ColumnLayout {
    id: root

    required property TaskDetailViewModel detail
    readonly property TaskTopology topology: root.detail.topology

    spacing: 9

    Binding {
        target: root.topology
        property: "textSize"
        value: Environment.textSize
    }

    Text {
        objectName: "topology.empty"
        visible: root.topology.empty
        text: "暂无依赖信息"
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }

    RowLayout {
        objectName: "topology.zoomBar"
        Layout.fillWidth: true
        visible: !root.topology.empty

        ActionButton {
            objectName: "topology.fit"
            text: "适配"
            onClicked: root.topology.fit()
        }

        Item {
            Layout.fillWidth: true
        }

        IconButton {
            objectName: "topology.zoomOut"
            symbol: "minus"
            label: "缩小拓扑"
            enabled: root.topology.zoomOutEnabled
            ink: enabled ? Style.color.ink : Style.color.muted
            onClicked: root.topology.zoomOut()
        }

        Text {
            objectName: "topology.percent"
            Layout.minimumWidth: 42
            horizontalAlignment: Text.AlignHCenter
            text: root.topology.percent
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.ink
            Accessible.name: "拓扑缩放比例"
            Accessible.description: root.topology.percent
        }

        IconButton {
            objectName: "topology.zoomIn"
            symbol: "plus"
            label: "放大拓扑"
            enabled: root.topology.zoomInEnabled
            ink: enabled ? Style.color.ink : Style.color.muted
            onClicked: root.topology.zoomIn()
        }
    }

    Flickable {
        id: legendView
        objectName: "topology.legend"
        Layout.fillWidth: true
        visible: !root.topology.empty
        implicitHeight: legend.implicitHeight
        contentWidth: legend.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        // One scrolling row; at the accessibility sizes the chips wrap onto further lines, so
        // none stands cut at the edge.
        Flow {
            id: legend

            // A Flow wraps only at a width it is given; with its width reset it keeps its items
            // in one row. (A binding that yields undefined would drop itself on the reset.)
            function follow() {
                legend.width = Environment.accessibilitySize ? Qt.binding(() => legendView.width)
                                                             : undefined;
            }

            spacing: 10
            Component.onCompleted: legend.follow()

            Connections {
                target: Environment
                function onTextSizeChanged() {
                    legend.follow();
                }
            }

            Repeater {
                model: root.topology.legend

                delegate: Status {
                    required property legendChip modelData

                    objectName: "topology.legend." + modelData.status
                    label: modelData.label
                    tone: modelData.tone
                    dot: 6
                }
            }
        }
    }

    Flickable {
        id: diagram
        objectName: "task.topology"
        readonly property real shownWidth: root.topology.diagramWidth * root.topology.magnify
        readonly property real shownHeight: root.topology.diagramHeight * root.topology.magnify

        Layout.fillWidth: true
        visible: !root.topology.empty
        implicitHeight: diagram.shownHeight
        contentWidth: Math.max(diagram.width, diagram.shownWidth)
        contentHeight: diagram.shownHeight
        flickableDirection: Flickable.HorizontalFlick
        // Two fingers zoom; only one scrolls.
        interactive: !pinch.active
        clip: true
        // Taken up after the layout pass that set the width: the new zoom changes this view's
        // height, which a layout in the middle of arranging its items would not take up.
        onWidthChanged: viewportLater.restart()
        Component.onCompleted: root.topology.viewport = width

        Timer {
            id: viewportLater
            interval: 0
            onTriggered: root.topology.viewport = diagram.width
        }

        PinchHandler {
            id: pinch
            objectName: "topology.pinch"
            // Before the scroll view's own gestures; the cards' taps stay theirs.
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            target: null
            minimumScale: 0.1
            maximumScale: 10
            // The last magnification of the running pinch, kept for its end.
            property real magnification: 1
            onUpdated: {
                if (pinch.active) {
                    pinch.magnification = pinch.activeScale;
                    root.topology.pinch(pinch.activeScale);
                }
            }
            onActiveChanged: {
                if (!pinch.active)
                    root.topology.endPinch(pinch.magnification);
                pinch.magnification = 1;
            }
        }

        WheelHandler {
            acceptedModifiers: Qt.ControlModifier
            target: null
            onWheel: event => {
                if (event.angleDelta.y > 0)
                    root.topology.zoomIn();
                else if (event.angleDelta.y < 0)
                    root.topology.zoomOut();
            }
        }

        Item {
            id: drawing
            // A narrow drawing stands in the middle.
            x: Math.max(0, (diagram.width - diagram.shownWidth) / 2)
            width: root.topology.diagramWidth
            height: root.topology.diagramHeight
            transform: Scale {
                origin.x: 0
                origin.y: 0
                xScale: root.topology.magnify
                yScale: root.topology.magnify
            }

            Shape {
                objectName: "topology.edges"
                anchors.fill: parent
                // Smooth edges: the software renderer antialiases, the GPU one needs samples.
                antialiasing: true
                layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
                layer.samples: 4
                layer.smooth: true

                ShapePath {
                    strokeColor: Style.color.muted
                    strokeWidth: 1
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    joinStyle: ShapePath.MiterJoin

                    PathMultiline {
                        paths: root.topology.edges
                    }
                }
            }

            Repeater {
                model: root.topology.cards

                delegate: TopologyCard {}
                onItemAdded: (index, item) => {
                    item.store = root.detail.store;
                    item.room = Qt.binding(() => root.detail.room);
                    item.tapped.connect(() => root.detail.selectCard(item.key));
                    item.measured.connect(height => root.topology.reportHeight(item.key, height));
                    item.measured(item.needed);
                }
            }
        }
    }

    Text {
        Layout.fillWidth: true
        visible: !root.topology.empty
        text: "节点列表"
        textFormat: Text.PlainText
        font: Style.font.bar
        color: Style.color.ink
    }

    NodeList {
        Layout.fillWidth: true
        visible: !root.topology.empty
        detail: root.detail
    }
}
