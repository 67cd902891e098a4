import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The squad templates of the default Manager's private chat: the title bar's button, the list of
// templates and the deployment form's sheet.
Item {
    id: root

    property AppStore store
    property ChatViewModel chat

    visible: menu.shown
    implicitWidth: menu.shown ? 44 : 0
    implicitHeight: 44

    SquadMenuViewModel {
        id: menu
        store: root.store
        chat: root.chat
    }

    property int pending: -1

    AbstractButton {
        objectName: "chat.squads.menu"
        anchors.fill: parent
        Accessible.role: Accessible.Button
        Accessible.name: "部署模版"
        onClicked: list.open()

        SymbolImage {
            anchors.centerIn: parent
            name: "person.3"
            size: 17
            color: Style.color.ink
        }
    }

    Popup {
        id: list
        objectName: "chat.squads.list"
        // Kept inside the window whole.
        margins: 8
        y: root.height
        x: root.width - width
        width: 250
        height: menu.listHeight
        padding: 0
        topPadding: 4
        bottomPadding: 4
        onClosed: {
            if (root.pending >= 0)
                menu.open(root.pending);
            root.pending = -1;
        }

        background: Rectangle {
            radius: 10
            color: Style.color.surface
            border.width: 1
            border.color: Style.color.line
        }

        Flickable {
            anchors.fill: parent
            contentHeight: rows.implicitHeight
            clip: true

            Column {
                id: rows
                width: parent.width

                Repeater {
                    model: menu.titles
                    delegate: AbstractButton {
                        required property string modelData
                        required property int index
                        objectName: "chat.squads.template." + index
                        height: 44
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData

                        Text {
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData
                            textFormat: Text.PlainText
                            font: Style.font.copy
                            color: Style.color.ink
                        }
                    }
                    onItemAdded: (index, item) => {
                        item.width = Qt.binding(() => rows.width);
                        item.clicked.connect(() => {
                            root.pending = index;
                            list.close();
                        });
                    }
                }
            }
        }
    }

    SquadDeploymentForm {
        menu: menu
        visible: menu.formOpen
    }
}
