import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The detail page of one team under its "团队详情" bar: title, summary, the group-chat row (the
// home pages' conversation row, opening the team room under the team's title) and the people
// and agents of the team. Without a synced team room only "团队已不可访问" shows.
Rectangle {
    id: root

    property alias store: model.store
    property alias teamName: model.teamName

    color: Style.color.surface

    TeamPageViewModel {
        id: model
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        ScrollIndicator.vertical: ScrollIndicator {}

        ColumnLayout {
            id: column
            x: 18
            y: 12
            width: flick.width - 36
            spacing: 0

            Text {
                objectName: "team.unavailable"
                visible: !model.available
                text: model.unavailableText
                textFormat: Text.PlainText
                font: Style.font.copy
                color: Style.color.ink
            }

            Text {
                objectName: "team.title"
                Layout.fillWidth: true
                visible: model.available
                text: model.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.heading
                color: Style.color.ink
                Accessible.role: Accessible.Heading
            }

            Text {
                objectName: "team.summary"
                Layout.fillWidth: true
                Layout.topMargin: 5
                Layout.bottomMargin: 12
                visible: model.available
                text: model.summary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Style.font.chatBody
                color: Style.color.muted
            }

            Rectangle {
                Layout.fillWidth: true
                visible: model.available
                implicitHeight: chat.implicitHeight + 6
                radius: 14
                color: Style.color.canvas

                ConversationRow {
                    id: chat
                    objectName: "team.chat"
                    x: 12
                    y: 3
                    width: parent.width - 24
                    store: model.store
                    roomID: model.roomID
                    title: model.chatTitle
                    roomTitle: model.title
                    pending: 0
                }
            }

            TeamMemberGroup {
                Layout.fillWidth: true
                visible: model.available
                title: model.peopleTitle
                members: model.people
            }

            Hairline {
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: model.available
            }

            TeamMemberGroup {
                Layout.fillWidth: true
                visible: model.available
                title: model.agentsTitle
                members: model.agents
            }
        }
    }
}
