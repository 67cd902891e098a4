import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The parts made on demand reach this file's ids from inside their components. qmllint counts
// that unqualified unless components are bound, and bound ones fail to load in list delegates.
// qmllint disable unqualified

// One piece of a run message, as its kind says: the process timeline, agent text, a review
// card, a plain bubble, an end notice, "已停止", or plain text. It carries everything it draws,
// and makes only the view of its kind.
Item {
    id: root

    required property string segmentKey
    required property string kind
    required property int segment
    required property string text
    required property string title
    required property string sender
    required property bool streaming
    required property RunViewModel run
    property CardStates cardStates

    property bool noticeOpen: false

    objectName: "run.segment." + root.segmentKey
    implicitHeight: shown.implicitHeight

    Loader {
        id: shown
        width: root.width
        sourceComponent: {
            switch (root.kind) {
            case "process":
                return process;
            case "text":
                return agentText;
            case "review":
                return review;
            case "messageText":
                return message;
            case "notice":
                return notice;
            case "question":
                return question;
            default:
                return plain;
            }
        }
    }

    Component {
        id: process

        ProcessView {
            store: root.run.store
            roomID: root.run.roomID
            eventID: root.run.eventID
            segment: root.segment
            searchSummary: root.run.searchSummary
            runState: root.run.runState
        }
    }

    Component {
        id: agentText

        AgentText {
            store: root.run.store
            text: root.text
            sender: root.sender
            streaming: root.streaming
            progressive: root.run.progressive
            runState: root.run.runState
            key: root.run.eventID + "/text/" + root.segment
        }
    }

    Component {
        id: review

        ReviewCard {
            store: root.run.store
            roomID: root.run.roomID
            eventID: root.run.eventID
            segment: root.segment
            draftKey: root.run.draftKey
        }
    }

    Component {
        id: message

        // The bubble keeps its own width inside the segment's.
        Item {
            implicitHeight: bubble.implicitHeight

            MessageText {
                id: bubble
                width: Math.min(parent.width, implicitWidth)
                text: root.text
            }
        }
    }

    Component {
        id: notice

        ColumnLayout {
            spacing: 4

            AbstractButton {
                objectName: "run.notice"
                Layout.fillWidth: true
                implicitHeight: Math.max(44, noticeTitle.implicitHeight)
                Accessible.role: Accessible.Button
                Accessible.name: root.title
                Accessible.description: root.noticeOpen ? "已展开" : "已折叠"
                onClicked: root.noticeOpen = !root.noticeOpen

                RowLayout {
                    anchors.fill: parent
                    spacing: 6

                    SymbolImage {
                        name: root.noticeOpen ? "chevron.down" : "chevron.right"
                        size: 11
                        color: Style.color.waiting
                    }

                    Text {
                        id: noticeTitle
                        Layout.fillWidth: true
                        text: root.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Style.font.chatBody
                        color: Style.color.waiting
                    }
                }
            }

            TextEdit {
                objectName: "run.notice.content"
                visible: root.noticeOpen
                Layout.fillWidth: true
                text: root.text
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                font: Style.font.meta
                color: Style.color.waiting
            }
        }
    }

    Component {
        id: plain

        PlainSegmentText {
            text: root.text
            stopped: root.kind === "stopped"
        }
    }

    // The card that answers an ask-user request, under its text.
    Component {
        id: question

        Item {
            implicitHeight: text.implicitHeight + 6 + card.implicitHeight

            PlainSegmentText {
                id: text
                width: parent.width
                text: root.text
            }

            QuestionActions {
                id: card
                y: text.implicitHeight + 6
                width: parent.width
                store: root.run.store
                roomID: root.run.roomID
                eventID: root.run.eventID
                segment: root.segment
                states: root.cardStates
            }
        }
    }

    component PlainSegmentText: TextEdit {
        id: plainText

        // "已停止" reads smaller and muted.
        property bool stopped: false

        objectName: "run.text"
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font: plainText.stopped ? Style.font.meta : Style.font.chatBody
        color: plainText.stopped ? Style.color.muted : Style.color.ink
    }
}
