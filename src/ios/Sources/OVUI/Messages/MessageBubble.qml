import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One message of the timeline: avatar, header, quote, addressed members, the slots of images, run,
// cards and files, the text, and the footer with time and read status. A long press or a right
// click opens the context menu.
Item {
    id: root

    required property timelineRow row
    required property ChatViewModel chat
    required property AppStore store

    readonly property bool mine: root.row.layout === RowKind.Mine

    objectName: "chat.bubble." + root.row.id
    implicitHeight: Math.max(column.implicitHeight, avatar.visible ? 28 : 0)
    height: implicitHeight

    function loadSlot(item) {
        item.store = root.store;
        item.chat = root.chat;
        // Bound, so a slot follows its row's changes (a search step, a run that ends).
        item.row = Qt.binding(() => root.row);
    }

    Avatar {
        id: avatar
        x: root.mine ? root.width - 28 : 0
        side: 28
        visible: root.row.layout !== RowKind.Assistant
        store: root.store
        roomID: root.chat.roomID
        userID: root.row.senderID
    }

    Rectangle {
        anchors.fill: column
        anchors.margins: -3
        radius: 10
        visible: root.row.highlighted
        color: Style.faded(Style.color.actionPrimary, 0.14)
        border.width: 1
        border.color: Style.color.running
    }

    Column {
        id: column
        readonly property real side: root.row.layout === RowKind.Assistant ? 0 : 36
        x: root.mine ? root.width - column.width - column.side : column.side
        width: root.width - column.side - (root.mine ? 28 : 0)
        spacing: 3

        Text {
            width: column.width
            visible: root.row.headerVisible && root.row.headerNameOnly
            text: root.row.name
            textFormat: Text.PlainText
            font: Style.weighted(Style.font.copy, Font.Medium)
            color: Style.color.ink
        }

        MessageHeader {
            objectName: "chat.header." + root.row.messageID
            visible: root.row.headerVisible && !root.row.headerNameOnly
            name: root.row.name
            status: root.row.status
            statusRunning: root.row.statusRunning
            time: root.row.timeText
            spoken: root.row.headerSpoken
        }

        AbstractButton {
            objectName: "chat.quote." + root.row.id
            width: column.width
            height: Math.max(44, quote.implicitHeight)
            visible: root.row.quoteVisible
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

        MarkdownContent {
            width: column.width
            visible: root.row.missingMentions !== ""
            text: root.row.missingMentions
            mentions: root.row.mentions
            handlesLinks: true
            onLinkActivated: link => root.chat.openLink(root.row.id, link)
        }

        Loader {
            width: column.width
            active: root.row.images && root.chat.imagesSlot !== null
            sourceComponent: root.chat.imagesSlot
            onLoaded: root.loadSlot(item)
        }

        Loader {
            width: column.width
            active: (root.row.process || root.row.contentKind === RowKind.Run) && root.chat.runSlot !== null
            sourceComponent: root.chat.runSlot
            onLoaded: root.loadSlot(item)
        }

        Rectangle {
            objectName: "chat.text." + root.row.messageID
            x: root.mine ? column.width - width : 0
            width: root.row.wide ? column.width : Math.min(column.width, text.implicitWidth + 20)
            height: text.height + 14
            radius: 12
            visible: root.row.contentKind === RowKind.PersonText
            color: root.mine ? Style.color.selected : Style.color.canvas

            MarkdownContent {
                id: text
                x: 10
                y: 7
                width: root.row.wide ? column.width - 20
                                     : Math.min(column.width - 20, textMeasure.implicitWidth)
                text: root.row.contentKind === RowKind.PersonText ? root.row.text : ""
                mentions: root.row.mentions
                handlesLinks: true
                onLinkActivated: link => root.chat.openLink(root.row.id, link)
            }

            Text {
                id: textMeasure
                visible: false
                text: root.row.text
                textFormat: Text.PlainText
                font: Style.font.chatBody
            }
        }

        AgentText {
            objectName: "chat.agentText." + root.row.messageID
            width: column.width
            visible: root.row.contentKind === RowKind.AgentText
            store: root.store
            text: root.row.contentKind === RowKind.AgentText ? root.row.text : ""
            sender: root.row.name
            mentions: root.row.mentions
            handlesLinks: true
            onLinkActivated: link => root.chat.openLink(root.row.id, link)
        }

        Loader {
            width: column.width
            active: (root.row.attachment || root.row.fileReferences > 0) && root.chat.attachmentSlot !== null
            sourceComponent: root.chat.attachmentSlot
            onLoaded: root.loadSlot(item)
        }

        Loader {
            width: Math.min(column.width, 380)
            active: root.row.secureInput && root.chat.secureInputSlot !== null
            sourceComponent: root.chat.secureInputSlot
            onLoaded: root.loadSlot(item)
        }

        MessageFooter {
            objectName: "chat.footer." + root.row.messageID
            x: root.mine ? column.width - width : 0
            visible: root.row.footerVisible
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

        Loader {
            width: column.width
            active: (root.row.approval || root.row.contentKind === RowKind.Task) && root.chat.cardSlot !== null
            sourceComponent: root.chat.cardSlot
            onLoaded: root.loadSlot(item)
        }
    }

    TapHandler {
        onLongPressed: menu.show()
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.show()
    }

    MessageMenu {
        id: menu
        chat: root.chat
        rowID: root.row.id
    }
}
