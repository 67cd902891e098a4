import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The action bar of a task and its room. With a tab binding (`tabbed`), its first row holds the
// tabs and the shortcut icons, side by side when they fit and stacked otherwise; without a task
// the room actions stand as text buttons. Named "actions.*".
ColumnLayout {
    id: root

    property alias store: bar.store
    property alias room: bar.room
    property alias name: bar.name
    property alias task: bar.task
    property alias main: bar.main
    property alias source: bar.source
    property alias originEvent: bar.originEvent
    property bool tabbed: false
    property int tab: 0
    readonly property TaskActionsViewModel model: bar
    // As plain lists, so options can be mapped from them.
    readonly property var actionList: bar.roomActions

    spacing: 5

    TaskActionsViewModel {
        id: bar
    }

    Item {
        id: firstRow
        readonly property bool fits: tabs.implicitWidth + shortcuts.implicitWidth <= root.width
        Layout.fillWidth: true
        visible: root.tabbed
        implicitHeight: fits ? 44 : 88

        Tabs {
            id: tabs
            objectName: "actions.tabs"
            width: firstRow.fits ? implicitWidth : parent.width
            labels: ["概要", "拓扑", "事件"]
            selected: root.tab
            onSelectedChanged: root.tab = tabs.selected
        }

        Row {
            id: shortcuts
            objectName: "actions.shortcuts"
            anchors.right: parent.right
            y: firstRow.fits ? 0 : 44

            IconButton {
                objectName: "actions.taskRoom"
                visible: bar.showTaskRoom
                symbol: "text.bubble"
                label: "进入任务房间"
                ink: Style.color.muted
                onClicked: bar.openTaskRoom()
            }

            IconButton {
                objectName: "actions.source"
                visible: bar.showSource
                symbol: "arrowshape.turn.up.left"
                label: bar.sourceLabel
                ink: Style.color.muted
                onClicked: bar.openSource()
            }

            IconButton {
                id: more
                objectName: "actions.more"
                visible: bar.showMenu
                enabled: !bar.busy
                symbol: "ellipsis"
                label: "更多任务操作"
                ink: Style.color.muted
                onClicked: menu.open()

                OptionMenu {
                    id: menu
                    objectName: "actions.menu"
                    y: more.height
                    x: more.width - width
                    options: root.actionList.map(action => ({
                                "text": action.label,
                                "symbol": action.symbol,
                                "name": "actions.menu." + action.action,
                                "destructive": action.destructive,
                                "pick": () => bar.request(action.action)
                            })).concat(bar.allowed ? [{
                                    "text": "取消任务",
                                    "symbol": "xmark.circle",
                                    "name": "actions.menu.cancel",
                                    "destructive": true,
                                    "pick": () => cancelAlert.open()
                                }] : [])
                }
            }
        }

        // The hairline under the shortcuts when they stand beside the tabs: it goes on from the
        // tabs' own line to the row's end, one line across the bar.
        Hairline {
            objectName: "actions.hairline"
            visible: firstRow.fits
            anchors.bottom: shortcuts.bottom
            x: tabs.x + tabs.width
            width: firstRow.width - x
        }
    }

    Text {
        objectName: "actions.status"
        Layout.fillWidth: true
        visible: text !== ""
        text: bar.cancellationStatus
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: Style.font.copy
        color: bar.failed ? Style.color.waiting : Style.color.muted
    }

    ErrorBanner {
        objectName: "actions.failure"
        Layout.fillWidth: true
        visible: bar.failure !== ""
        text: bar.failure
    }

    ActionButton {
        objectName: "actions.reload"
        visible: bar.failure !== ""
        text: "刷新权限"
        onClicked: bar.load()
    }

    Text {
        objectName: "actions.archived"
        visible: bar.archived
        text: "已归档 · 只读"
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }

    Flow {
        objectName: "actions.buttons"
        Layout.fillWidth: true
        visible: !bar.hasTask && bar.roomActions.length > 0
        spacing: 8

        Repeater {
            model: bar.hasTask ? [] : bar.roomActions
            delegate: ActionButton {
                id: button
                required property roomActionEntry modelData
                objectName: "actions.button." + button.modelData.action
                text: button.modelData.label
            }
            onItemAdded: (index, item) => {
                item.enabled = Qt.binding(() => !bar.busy);
                item.clicked.connect(() => bar.request(item.modelData.action));
            }
        }
    }

    CancelTaskAlert {
        id: cancelAlert
        objectName: "actions.cancelAlert"
        parent: Overlay.overlay
        bar: bar
    }

    Alert {
        id: roomAlert
        objectName: "actions.roomAlert"
        parent: Overlay.overlay
        title: bar.pendingTitle
        message: bar.pendingMessage
        actions: [{
                "text": "返回",
                "role": "cancel"
            }, {
                "text": bar.pendingButton,
                "role": bar.pendingDestructive ? "destructive" : ""
            }]
        onAnswered: index => index === 1 ? bar.confirmPending() : bar.clearPending()
    }

    Connections {
        target: bar
        function onChanged() {
            if (bar.pending >= 0 && !roomAlert.visible)
                roomAlert.open();
        }
    }
}
