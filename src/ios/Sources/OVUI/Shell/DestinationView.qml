import QtQuick
import Orvanta.UI

// One pushed screen of the path: the chat screen of a room, the team page for a known team, the
// task screen for a known task; for a team or task no longer known, the text saying so.
Rectangle {
    id: root

    property alias store: model.store
    property alias index: model.index
    property RouteNavigator navigator

    color: Style.color.surface

    DestinationViewModel {
        id: model
    }

    DetailBar {
        id: bar
        width: parent.width
        visible: !model.room
        title: model.title
    }

    BackButton {
        objectName: "destination.back"
        visible: !model.room
        anchors.verticalCenter: bar.verticalCenter
        onClicked: root.navigator.back()
    }

    Loader {
        objectName: "destination.team"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: model.teamName !== ""
        sourceComponent: teamPage
        onLoaded: {
            item.store = root.store;
            item.teamName = Qt.binding(() => model.teamName);
        }
    }

    Loader {
        objectName: "destination.chat"
        anchors.fill: parent
        active: model.room
        sourceComponent: chat
        onLoaded: {
            item.store = root.store;
            item.pathIndex = root.index;
            item.back.connect(root.navigator.back);
            item.toolsSlot = conversationTools;
            item.searchSlot = roomSearch;
            item.secureInputSlot = secureInput;
            item.squadSlot = squadMenu;
            item.composerSlot = chatComposer;
        }
    }

    Loader {
        objectName: "destination.task"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: model.taskKey !== ""
        sourceComponent: taskPage
        onLoaded: {
            item.store = root.store;
            item.task = Qt.binding(() => model.taskKey);
            item.entryNode = model.taskNode;
        }
    }

    Component {
        id: chat

        ChatView {}
    }

    Component {
        id: chatComposer

        ChatComposer {}
    }

    Component {
        id: taskPage

        TaskDetailView {}
    }

    Component {
        id: conversationTools

        ConversationTools {}
    }

    Component {
        id: squadMenu

        SquadMenu {}
    }

    Component {
        id: secureInput

        SecureInputCard {}
    }

    Component {
        id: roomSearch

        RoomSearchView {}
    }

    Component {
        id: teamPage

        TeamPage {}
    }

    Text {
        objectName: "destination.unavailable"
        anchors.centerIn: parent
        visible: model.unavailableText !== ""
        text: model.unavailableText
        textFormat: Text.PlainText
        font: Style.font.copy
        color: Style.color.muted
    }
}
