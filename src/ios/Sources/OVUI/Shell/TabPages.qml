import QtQuick
import Orvanta.UI

// The three tab pages stacked on one another. The two home pages stay built while hidden once
// shown, so they keep their scroll positions; the workbench exists only while its tab is selected. All three get
// the inbox items visible now, redrawn at each item's deadline.
Item {
    id: root

    required property AppStore store
    property int selected: 0

    TabPagesViewModel {
        id: model
        store: root.store
    }

    AssistantListPage {
        objectName: "root.page.0"
        anchors.fill: parent
        store: root.store
        items: model.items
        visible: root.selected === 0
    }

    // Made when its tab is first selected: a start draws only the page it shows.
    Loader {
        id: teams
        objectName: "root.page.1"
        anchors.fill: parent
        active: false
        visible: root.selected === 1
        source: "TeamListPage.qml"
        onLoaded: teams.item.store = root.store
    }
    onSelectedChanged: teams.active = teams.active || root.selected === 1
    Component.onCompleted: teams.active = root.selected === 1

    Loader {
        id: workbench
        objectName: "root.page.2"
        anchors.fill: parent
        active: root.selected === 2
        source: "WorkbenchPage.qml"
        onLoaded: workbench.item.store = root.store
    }

    Binding {
        target: teams.item
        when: teams.item !== null
        property: "items"
        value: model.items
    }

    Binding {
        target: workbench.item
        when: workbench.item !== null
        property: "items"
        value: model.items
    }
}
