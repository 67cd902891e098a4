import QtQuick
import QtQuick.Controls
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// One message of the timeline: avatar, header, quote, addressed members, images, run, the text,
// files, the secure input slot, the footer with time and read status, and the cards. A long press
// or a right click opens the context menu. Each part is made only while the row shows it: rows
// are made as they scroll in, and the list's pooled rows take on other messages.
Item {
    id: root

    required property timelineRow row
    required property ChatViewModel chat
    required property AppStore store
    // The chat screen's state of its run views and decision cards.
    property RunViewState runState
    property CardStates cardStates

    readonly property bool mine: root.row.layout === RowKind.Mine

    objectName: "chat.bubble." + root.row.id
    implicitHeight: Math.max(column.implicitHeight, avatar.visible ? 28 : 0)
    height: implicitHeight

    // The slot's item receives its store, chat and row; it follows its row's changes.
    function loadPart(item) {
        item.store = root.store;
        item.chat = root.chat;
        item.row = Qt.binding(() => root.row);
    }

    Loader {
        id: avatar
        x: root.mine ? root.width - 28 : 0
        active: root.row.layout !== RowKind.Assistant
        visible: active
        sourceComponent: Avatar {
            side: 28
            store: root.store
            roomID: root.chat.roomID
            userID: root.row.senderID
        }
    }

    Loader {
        anchors.fill: column
        anchors.margins: -3
        active: root.row.highlighted
        visible: active
        sourceComponent: Rectangle {
            radius: 10
            color: Style.faded(Style.color.actionPrimary, 0.14)
            border.width: 1
            border.color: Style.color.running
        }
    }

    Column {
        id: column
        readonly property real side: root.row.layout === RowKind.Assistant ? 0 : 36
        x: root.mine ? root.width - column.width - column.side : column.side
        width: root.width - column.side - (root.mine ? 28 : 0)
        spacing: 3

        Loader {
            width: column.width
            active: root.row.headerVisible && root.row.headerNameOnly
            visible: active
            sourceComponent: Text {
                text: root.row.name
                textFormat: Text.PlainText
                font: Style.weighted(Style.font.copy, Font.Medium)
                color: Style.color.ink
            }
        }

        Loader {
            active: root.row.headerVisible && !root.row.headerNameOnly
            visible: active
            sourceComponent: MessageHeader {
                objectName: "chat.header." + root.row.messageID
                name: root.row.name
                status: root.row.status
                statusRunning: root.row.statusRunning
                time: root.row.timeText
                spoken: root.row.headerSpoken
            }
        }

        Loader {
            width: column.width
            active: root.row.quoteVisible
            visible: active
            sourceComponent: AbstractButton {
                objectName: "chat.quote." + root.row.id
                height: Math.max(44, quote.implicitHeight)
                enabled: root.row.quoteEnabled
                Accessible.name: "引用，" + root.row.quoteText
                Accessible.description: "定位原消息"
                onClicked: root.chat.jumpTo(root.row.quoteID)

                Rectangle {
                    width: 2
                    height: parent.height
                    color: Style.color.line
                }

                Text {
                    id: quote
                    x: 8
                    width: parent.width - 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.row.quoteText
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    font: Style.font.meta
                    color: Style.color.muted
                }
            }
        }

        Loader {
            width: column.width
            active: root.row.missingMentions !== ""
            visible: active
            sourceComponent: MarkdownContent {
                text: root.row.missingMentions
                mentions: root.row.mentions
                handlesLinks: true
                onLinkActivated: link => root.chat.openLink(root.row.id, link)
            }
        }

        Loader {
            width: column.width
            active: root.row.images
            // Each part has its row as it is made: a part without it would collect the room's
            // whole history (every photo, every file) before its row arrives.
            sourceComponent: MessageImages {
                store: root.store
                chat: root.chat
                row: root.row
            }
        }

        Loader {
            width: column.width
            active: root.row.process || root.row.contentKind === RowKind.Run
            sourceComponent: MessageRun {
                store: root.store
                chat: root.chat
                row: root.row
                runState: root.runState
                cardStates: root.cardStates
            }
        }

        Loader {
            x: root.mine ? column.width - width : 0
            active: root.row.contentKind === RowKind.PersonText
            visible: active
            sourceComponent: Rectangle {
                objectName: "chat.text." + root.row.messageID
                width: root.row.wide ? column.width : Math.min(column.width, text.implicitWidth + 20)
                height: text.height + 14
                radius: 12
                color: root.mine ? Style.color.selected : Style.color.canvas

                MarkdownContent {
                    id: text
                    x: 10
                    y: 7
                    width: root.row.wide ? column.width - 20
                                         : Math.min(column.width - 20, Math.ceil(line.advanceWidth))
                    text: root.row.text
                    mentions: root.row.mentions
                    handlesLinks: true
                    onLinkActivated: link => root.chat.openLink(root.row.id, link)
                }

                // A text of one line takes the width of its source, measured without laying it
                // out a second time.
                TextMetrics {
                    id: line
                    text: root.row.wide ? "" : root.row.text
                    font: Style.font.chatBody
                }
            }
        }

        Loader {
            width: column.width
            active: root.row.contentKind === RowKind.AgentText
            visible: active
            sourceComponent: AgentText {
                objectName: "chat.agentText." + root.row.messageID
                store: root.store
                text: root.row.text
                sender: root.row.name
                mentions: root.row.mentions
                handlesLinks: true
                onLinkActivated: link => root.chat.openLink(root.row.id, link)
            }
        }

        Loader {
            width: column.width
            active: root.row.attachment || root.row.fileReferences > 0
            sourceComponent: MessageFiles {
                store: root.store
                chat: root.chat
                row: root.row
            }
        }

        Loader {
            width: Math.min(column.width, 380)
            active: root.row.secureInput && root.chat.secureInputSlot !== null
            sourceComponent: root.chat.secureInputSlot
            onLoaded: root.loadPart(item)
        }

        Loader {
            x: root.mine ? column.width - width : 0
            active: root.row.footerVisible
            visible: active
            sourceComponent: MessageFooter {
                objectName: "chat.footer." + root.row.messageID
                messageID: root.row.messageID
                name: root.row.footerName
                status: root.row.footerStatus
                time: root.row.footerTime
                elapsed: root.row.footerElapsed
                receipt: root.row.receipt
                receiptButton: root.row.receiptButton
                spoken: root.row.footerSpoken
                onOpenReading: root.chat.openReading(root.row.id)
            }
        }

        Loader {
            width: column.width
            active: root.row.approval || root.row.contentKind === RowKind.Task
            sourceComponent: MessageCards {
                store: root.store
                chat: root.chat
                row: root.row
                states: root.cardStates
            }
        }
    }

    TapHandler {
        onLongPressed: menu.show()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.show()
    }

    // The menu is made the first time it opens.
    Loader {
        id: menu
        active: false
        sourceComponent: MessageMenu {
            chat: root.chat
            rowID: root.row.id
        }

        function show() {
            menu.active = true;
            (menu.item as MessageMenu).show();
        }
    }
}
