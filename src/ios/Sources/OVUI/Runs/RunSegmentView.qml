import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// One piece of a run message, as its kind says: the process timeline, agent text, a review
// card, a plain bubble, an end notice, "已停止", or plain text. It carries everything it draws.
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
    implicitHeight: {
        switch (root.kind) {
        case "process":
            return process.implicitHeight;
        case "text":
            return agentText.implicitHeight;
        case "review":
            return review.implicitHeight;
        case "messageText":
            return message.implicitHeight;
        case "notice":
            return notice.implicitHeight;
        case "question":
            return plain.implicitHeight + 6 + question.implicitHeight;
        default:
            return plain.implicitHeight;
        }
    }

    ProcessView {
        id: process
        visible: root.kind === "process"
        width: parent.width
        store: visible ? root.run.store : null
        roomID: root.run.roomID
        eventID: root.run.eventID
        segment: visible ? root.segment : -1
        searchSummary: root.run.searchSummary
        runState: root.run.runState
    }

    AgentText {
        id: agentText
        visible: root.kind === "text"
        width: parent.width
        store: visible ? root.run.store : null
        text: visible ? root.text : ""
        sender: root.sender
        streaming: root.streaming
        progressive: root.run.progressive
        runState: root.run.runState
        key: root.run.eventID + "/text/" + root.segment
    }

    ReviewCard {
        id: review
        visible: root.kind === "review"
        width: parent.width
        store: visible ? root.run.store : null
        roomID: root.run.roomID
        eventID: root.run.eventID
        segment: visible ? root.segment : -1
        draftKey: root.run.draftKey
    }

    MessageText {
        id: message
        visible: root.kind === "messageText"
        width: Math.min(parent.width, implicitWidth)
        text: visible ? root.text : ""
    }

    ColumnLayout {
        id: notice
        visible: root.kind === "notice"
        width: parent.width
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
            text: root.kind === "notice" ? root.text : ""
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Style.font.meta
            color: Style.color.waiting
        }
    }

    TextEdit {
        id: plain
        objectName: "run.text"
        visible: root.kind === "plain" || root.kind === "question" || root.kind === "questionState" || root.kind === "stopped"
        width: parent.width
        text: visible ? root.text : ""
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font: root.kind === "stopped" ? Style.font.meta : Style.font.chatBody
        color: root.kind === "stopped" ? Style.color.muted : Style.color.ink
    }

    // The card that answers an ask-user request, under its text.
    QuestionActions {
        id: question
        visible: root.kind === "question"
        y: plain.implicitHeight + 6
        width: parent.width
        store: visible ? root.run.store : null
        roomID: root.run.roomID
        eventID: root.run.eventID
        segment: visible ? root.segment : -1
        states: root.cardStates
    }
}
