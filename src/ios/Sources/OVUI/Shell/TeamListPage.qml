import QtQuick
import Orvanta.UI

// The "我的团队" tab: the items of the teams' rooms, the room invitations, then the teams.
Item {
    id: root

    property AppStore store
    property var items: []

    TeamListViewModel {
        id: model
        store: root.store
        items: root.items
    }

    HomeList {
        objectName: "teams.list"
        anchors.fill: parent
        store: root.store
        viewModel: model
    }
}
