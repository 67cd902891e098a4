import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The deployment form of one squad template: its fields, the roles it deploys, the approval
// policy, and the send with its progress and outcome.
Sheet {
    id: root

    property SquadMenuViewModel menu

    objectName: "squad.form"
    closePolicy: root.menu && root.menu.sending ? Popup.NoAutoClose
                                                 : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    interactive: !(root.menu && root.menu.sending)
    onDismissed: root.menu.closeForm()

    Flickable {
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        width: parent.width
        contentHeight: sections.implicitHeight + 44
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: sections
            x: 22
            y: 22
            width: Math.min(parent.width - 44, 590)
            spacing: 18

            Column {
                width: parent.width
                spacing: 6

                Text {
                    objectName: "squad.title"
                    width: parent.width
                    text: root.menu.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.weighted(Style.font.heading, Font.DemiBold)
                    color: Style.color.ink
                }

                Text {
                    width: parent.width
                    text: root.menu.description
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.chatBody
                    color: Style.color.muted
                }

                Text {
                    text: root.menu.version
                    textFormat: Text.PlainText
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }

            Column {
                width: parent.width
                spacing: 12
                enabled: !root.menu.sending

                // One delegate per place, kept while the person types: a model of the fields
                // themselves would make every field anew at each keystroke, and the one typed
                // in would lose the focus.
                Repeater {
                    model: root.menu.fields.length
                    delegate: SquadField {}
                    onItemAdded: (index, item) => {
                        item.field = Qt.binding(() => root.menu.fields[index]);
                        item.width = Qt.binding(() => sections.width);
                        item.edited.connect(text => root.menu.edit(item.field.id, text));
                        item.chosen.connect(choice => root.menu.choose(item.field.id, choice));
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8

                Text {
                    width: parent.width
                    text: "将部署的角色 · Zudar"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.weighted(Style.font.chatBody, Font.DemiBold)
                    color: Style.color.ink
                }

                Rectangle {
                    width: parent.width
                    height: roles.implicitHeight
                    radius: 12
                    color: Style.color.surface
                    border.width: 1
                    border.color: Style.faded(Style.color.actionPrimary, 0.1)

                    Column {
                        id: roles
                        width: parent.width

                        Repeater {
                            model: root.menu.roles
                            // A role's lines wrap within the panel; a divider stands between roles.
                            delegate: Item {
                                id: roleRow
                                required property squadRole modelData
                                required property int index
                                width: parent ? parent.width : 0
                                implicitHeight: role.implicitHeight

                                Hairline {
                                    visible: roleRow.index > 0
                                    x: 12
                                    width: parent.width - 12
                                }

                                Column {
                                    id: role
                                    x: 12
                                    width: parent.width - 24
                                    topPadding: 8
                                    bottomPadding: 8
                                    spacing: 3

                                    Text {
                                        width: parent.width
                                        text: roleRow.modelData.title
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font: Style.weighted(Style.font.chatBody, Font.Medium)
                                        color: Style.color.ink
                                    }

                                    Text {
                                        objectName: "squad.role." + roleRow.index
                                        width: parent.width
                                        text: roleRow.modelData.line
                                        textFormat: Text.PlainText
                                        wrapMode: Text.Wrap
                                        font: Style.font.copy
                                        color: Style.color.muted
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                width: parent.width
                height: notice.implicitHeight + 24
                radius: 10
                color: Style.faded(Style.color.actionPrimary, 0.045)

                Row {
                    x: 12
                    y: 12
                    spacing: 6

                    SymbolImage {
                        name: "lock.shield"
                        size: 13
                        color: Style.color.muted
                    }

                    Text {
                        id: notice
                        width: sections.width - 24 - 19
                        text: root.menu.notice
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.copy
                        color: Style.color.muted
                    }
                }
            }

            Text {
                objectName: "squad.error"
                width: parent.width
                visible: root.menu.error !== ""
                text: root.menu.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.copy
                color: Style.color.danger
            }
        }
    }

    Rectangle {
        id: bottomBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 60
        color: Style.color.surface

        Hairline {
            width: parent.width
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 22
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                visible: root.menu.sending
                running: visible
            }

            ActionButton {
                objectName: "squad.close"
                text: "关闭"
                enabled: !root.menu.sending
                onClicked: root.close()
            }

            ActionButton {
                objectName: "squad.submit"
                primary: true
                text: root.menu.submitLabel
                enabled: !root.menu.sending
                onClicked: root.menu.submit()
            }
        }
    }
}
