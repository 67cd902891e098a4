import QtQuick
import Orvanta.UI

// The "助手" tab: every inbox item, then the platform and the team assistants.
Item {
    id: root

    property AppStore store
    property var items: []

    AssistantListViewModel {
        id: model
        store: root.store
        items: root.items
    }

    HomeList {
        objectName: "assistants.list"
        anchors.fill: parent
        store: root.store
        viewModel: model
    }
}
