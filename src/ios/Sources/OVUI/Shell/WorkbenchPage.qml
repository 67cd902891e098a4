import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The "工作台" tab: the sub-tabs "任务看板", "产物", "我的文件", kept in the store's workspace, over
// the chosen screen: the task board, the artifact list or the file-area browser.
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

            Artifacts {
                objectName: "workbench.artifacts"
                anchors.fill: parent
                visible: model.screen === WorkbenchViewModel.Artifacts
                store: root.store
            }

            FileBrowser {
                objectName: "workbench.files"
                anchors.fill: parent
                visible: model.screen === WorkbenchViewModel.FileBrowser
                store: root.store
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
