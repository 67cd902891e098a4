import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One conversation: the room's avatar, its title over the last message's summary, and the time
// with the pending, mention and unread marks. A tap opens the room, or for a team its page.
Item {
    id: root

    property AppStore store
    property string roomID: ""
    property string title: ""
    // The team a tap opens; empty opens the room.
    property string team: ""
    // The name the room opens with; a row that has one draws no divider.
    property string roomTitle: ""
    property int pending: 0

    implicitWidth: 300
    implicitHeight: button.implicitHeight + (divider.visible ? divider.height : 0)

    ConversationRowViewModel {
        id: model
        store: root.store
        roomID: root.roomID
        title: root.title
        team: root.team
        roomTitle: root.roomTitle
        pending: root.pending
        accessibilitySize: Environment.accessibilitySize
    }

    AbstractButton {
        id: button
        objectName: root.objectName + ".button"
        width: parent.width
        implicitHeight: Math.max(54, content.implicitHeight + 12)
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        onClicked: model.activate()

        RowLayout {
            id: content
            y: 6
            width: parent.width
            height: parent.height - 12
            spacing: 11

            Avatar {
                side: 34
                store: root.store
                roomID: root.roomID
                Layout.alignment: Qt.AlignVCenter
            }

            GridLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                columns: model.stacked ? 1 : 2
                rowSpacing: 3
                columnSpacing: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                    spacing: 3

                    Text {
                        objectName: root.objectName + ".title"
                        Layout.fillWidth: true
                        // An unnamed room shows its id, which wraps at its separators.
                        text: IdentifierText.breakable(root.title)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.section
                        color: Style.color.ink
                    }

                    Text {
                        objectName: root.objectName + ".summary"
                        Layout.fillWidth: true
                        text: model.summary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: model.summaryLines
                        elide: Text.ElideRight
                        font: Style.font.copy
                        color: Style.color.muted
                    }
                }

                GridLayout {
                    id: marks
                    readonly property int itemAlignment: model.stacked ? Qt.AlignVCenter : Qt.AlignRight
                    Layout.alignment: model.stacked ? Qt.AlignLeft : (Qt.AlignRight | Qt.AlignVCenter)
                    flow: model.stacked ? GridLayout.LeftToRight : GridLayout.TopToBottom
                    rows: model.stacked ? 1 : 4
                    columns: model.stacked ? 4 : 1
                    rowSpacing: 3
                    columnSpacing: 8

                    Text {
                        objectName: root.objectName + ".time"
                        Layout.alignment: marks.itemAlignment
                        visible: text !== ""
                        text: model.timeText
                        font: Style.font.meta
                        color: Style.color.muted
                    }

                    Text {
                        objectName: root.objectName + ".pending"
                        Layout.alignment: marks.itemAlignment
                        visible: text !== ""
                        text: model.pendingText
                        font: Style.font.meta
                        color: Style.color.waiting
                    }

                    Text {
                        objectName: root.objectName + ".mentions"
                        Layout.alignment: marks.itemAlignment
                        visible: text !== ""
                        text: model.mentionText
                        font: Style.font.meta
                        color: Style.color.running
                        Accessible.name: model.mentionLabel
                    }

                    Rectangle {
                        objectName: root.objectName + ".unread"
                        Layout.alignment: marks.itemAlignment
                        visible: model.unreadText !== ""
                        implicitWidth: Math.max(implicitHeight, unread.implicitWidth + 12)
                        implicitHeight: unread.implicitHeight + 4
                        radius: height / 2
                        color: Style.color.ink
                        Accessible.role: Accessible.StaticText
                        Accessible.name: model.unreadLabel

                        Text {
                            id: unread
                            anchors.centerIn: parent
                            text: model.unreadText
                            font: Style.font.meta
                            color: Style.color.surface
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }

    Hairline {
        id: divider
        anchors.top: button.bottom
        width: parent.width
        visible: model.divider
    }
}
