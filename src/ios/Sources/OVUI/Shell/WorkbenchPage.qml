import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The "工作台" tab: the sub-tabs "任务看板", "产物", "我的文件", kept in the store's workspace, over
// the chosen screen: the task board; the other two are not built yet and show their titles.
Item {
    id: root

    property AppStore store
    property var items: []

    WorkbenchViewModel {
        id: model
        store: root.store
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Tabs {
            id: tabs
            objectName: "workbench.tabs"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            labels: model.labels
            onSelectedChanged: model.selected = tabs.selected
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TaskBoardView {
                objectName: "workbench.board"
                anchors.fill: parent
                visible: model.screen === WorkbenchViewModel.TaskBoard
                store: root.store
                items: root.items
            }

            Text {
                objectName: "workbench.screen"
                anchors.centerIn: parent
                visible: model.screen !== WorkbenchViewModel.TaskBoard
                text: model.screenTitle
                textFormat: Text.PlainText
                font: Style.font.section
                color: Style.color.muted
            }
        }
    }

    // The store decides the tab; a tap writes it back there.
    Binding {
        target: tabs
        property: "selected"
        value: model.selected
    }
}
