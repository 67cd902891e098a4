import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvanta.UI

// The detail page of one team under its "团队详情" bar: title, summary, the group-chat row and
// the people and agents of the team. Without a synced team room only "团队已不可访问" shows.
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

            TeamMemberGroup {
                Layout.fillWidth: true
                visible: model.available
                title: model.peopleTitle
                members: model.people
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 10
                visible: model.available
                implicitHeight: 0.5
                color: Style.color.line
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
