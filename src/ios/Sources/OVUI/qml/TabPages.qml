import QtQuick
import Orvanta.UI

// The three tab pages stacked on one another. The two home pages stay built while hidden, so they
// keep their scroll positions; the workbench exists only while its tab is selected.
Item {
    id: root

    required property AppStore store
    property int selected: 0

    AssistantListPage {
        objectName: "root.page.0"
        anchors.fill: parent
        store: root.store
        visible: root.selected === 0
    }

    TeamListPage {
        objectName: "root.page.1"
        anchors.fill: parent
        store: root.store
        visible: root.selected === 1
    }

    Loader {
        objectName: "root.page.2"
        anchors.fill: parent
        active: root.selected === 2
        source: "WorkbenchPage.qml"
        onLoaded: item.store = root.store
    }
}
