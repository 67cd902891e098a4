import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The tools strip laid over an assistant room's timeline: the toggle, the task and file buttons,
// the notice of new tasks, and the conversation panel it opens.
Item {
    id: root

    property AppStore store
    property ChatViewModel chat

    anchors.fill: parent

    ConversationToolsViewModel {
        id: model
        store: root.store
        chat: root.chat
        roomID: root.chat ? root.chat.roomID : ""
        reduceMotion: Environment.reduceMotion
        panelOpen: panel.opened
    }

    function open(shelf) {
        panel.shelf = shelf;
        panel.open();
    }

    Rectangle {
        id: capsule
        readonly property real inset: model.expanded ? 3 : 7
        x: strip.x + inset
        y: strip.y + inset
        width: strip.width - 2 * inset
        height: strip.height - 2 * inset
        radius: width / 2
        color: Style.faded(Style.color.surface, 0.9)
        border.width: 1
        border.color: Style.color.line
    }

    Column {
        id: strip
        x: root.width - width
        y: model.topIn(root.height)

        ToolButtonFace {
            objectName: "chat.tools"
            symbol: model.expanded ? "chevron.right" : "lightbulb"
            target: !model.expanded
            badge: target && model.badge
            pulse: model.pulse
            Accessible.name: model.expanded ? "收起任务和文件" : "展开任务和文件"
            onClicked: model.toggle()
        }

        ToolButtonFace {
            objectName: "chat.tasks"
            visible: model.expanded
            symbol: "checklist"
            target: true
            badge: model.badge
            pulse: model.pulse
            Accessible.name: "会话任务"
            onClicked: root.open("会话任务")
        }

        ToolButtonFace {
            objectName: "chat.files"
            visible: model.expanded
            symbol: "folder"
            Accessible.name: "会话文件"
            onClicked: root.open("会话文件")
        }

        DragHandler {
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            dragThreshold: 10
            onTranslationChanged: model.drag = translation.y
            onActiveChanged: {
                if (!active)
                    model.endDrag(root.height, model.drag);
            }
        }
    }

    AbstractButton {
        objectName: "chat.taskNotice"
        visible: model.noticeShown && model.arrived
        x: root.width - 48 - width
        y: model.anchorIn(root.height) - height / 2
        width: Math.min(240, label.implicitWidth)
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: model.noticeDetail + "，" + model.noticeTitle
        onClicked: root.open("会话任务")

        TaskLabel {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            title: model.noticeTitle
            detail: model.noticeDetail
        }
    }

    TaskLabel {
        id: flyer
        property real t
        readonly property var at: model.flightAt(flyer.t, root.width, root.height)
        visible: model.flying && !model.reduceMotion
        title: model.noticeTitle
        x: at.x - width / 2
        y: at.y - height / 2
        scale: at.scale
        opacity: at.opacity
        Accessible.ignored: true

    }

    NumberAnimation {
        target: flyer
        property: "t"
        running: flyer.visible
        from: 0
        to: 1
        duration: model.duration * 1000
    }

    ConversationPanel {
        id: panel
        store: root.store
        chat: root.chat
    }
}
