import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// The "工作台" tab: the sub-tabs "任务看板", "产物", "我的文件", kept in the store's workspace, over
// the chosen screen. The screens themselves are not built yet; each shows its title.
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

            Text {
                objectName: "workbench.screen"
                anchors.centerIn: parent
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
