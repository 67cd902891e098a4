import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The composer's context meter: a ring button showing the fullest agent's context window, and
// its popover with each agent's usage, refresh and the compaction request.
Item {
    id: root

    property AppStore store
    property ChatViewModel chat
    property var composer
    readonly property ContextMeterViewModel meter: model

    visible: model.shown
    implicitWidth: model.shown ? (Environment.accessibilitySize ? 36 : 30) : 0
    implicitHeight: 44

    ContextMeterViewModel {
        id: model
        store: root.store
        roomID: root.chat ? root.chat.roomID : ""
    }

    AbstractButton {
        id: ring
        objectName: "chat.contextMeter"
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: model.hint
        ToolTip.text: model.hint
        // The popover says it all while open; the pointer still resting on the ring must not
        // leave the hint's box beneath it.
        ToolTip.visible: hovered && model.hint !== "" && !popover.visible
        onClicked: model.tapRing()

        UsageRing {
            anchors.centerIn: parent
            width: 16
            height: 16
            fraction: model.fraction
            tint: model.tinted ? model.tint : Style.color.muted
            group: model.group
        }
    }

    Popup {
        id: popover
        objectName: "context.popover"
        // Kept inside the window whole.
        margins: 8
        // By the size it asks for, never the one the positioner gives it.
        y: -implicitHeight - 6
        x: Math.min(0, (root.parent ? root.parent.width : 0) - width)
        width: 308
        padding: 12
        visible: model.opened
        // Escape reaches a popup only while it holds the focus.
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: model.closePanel()

        background: Rectangle {
            radius: 12
            color: Style.color.surface
            border.width: 1
            border.color: Style.color.line
        }

        contentItem: Loader {
            sourceComponent: model.confirming ? confirmation : list
            onLoaded: {
                item.meter = model;
                // Both are made with the meter, before the composer hands the meter its store.
                item.store = Qt.binding(() => root.store);
                item.roomID = Qt.binding(() => model.roomID);
            }
        }
    }

    Component {
        id: confirmation

        ContextConfirmation {}
    }

    Component {
        id: list

        ContextPanel {}
    }
}
