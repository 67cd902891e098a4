import QtQuick
import QtQuick.Layouts
import Orvanta.UI

// One group of the team page: its heading with the number of members, then one row per member
// (avatar, name, role chip, and for agents the runtime and the duty line).
ColumnLayout {
    id: root

    required property string title
    required property TeamMemberModel members

    spacing: 0

    RowLayout {
        objectName: "team.group." + root.title
        Layout.topMargin: 20
        Layout.bottomMargin: 6
        spacing: 8
        Accessible.role: Accessible.Heading
        Accessible.name: root.title + " " + root.members.count

        Text {
            text: root.title
            textFormat: Text.PlainText
            font: Style.weighted(Style.font.section, Font.DemiBold)
            color: Style.color.ink
            Accessible.ignored: true
        }

        Text {
            objectName: "team.group.count"
            text: root.members.count
            textFormat: Text.PlainText
            font: Style.font.copy
            color: Style.color.muted
            Accessible.ignored: true
        }
    }

    Repeater {
        model: root.members

        RowLayout {
            id: member

            required property int index
            required property string name
            required property AppStore store
            required property string avatarRoomID
            required property string avatarUserID
            required property string assignedAgent
            required property string roleText
            required property bool roleVisible
            required property string roleInk
            required property string roleFill
            required property real roleFillOpacity
            required property string runtime
            required property bool runtimeVisible
            required property string intro
            required property bool introVisible
            required property bool topAligned
            required property string accessibilityLabel

            objectName: "team.member." + index
            Layout.fillWidth: true
            Layout.topMargin: 9
            Layout.bottomMargin: 9
            spacing: 11
            Accessible.role: Accessible.StaticText
            Accessible.name: accessibilityLabel

            Avatar {
                Layout.alignment: member.topAligned ? Qt.AlignTop : Qt.AlignVCenter
                side: 34
                store: member.store
                roomID: member.avatarRoomID
                userID: member.avatarUserID
                assignedAgent: member.assignedAgent
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: member.topAligned ? Qt.AlignTop : Qt.AlignVCenter
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    text: member.name
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.section
                    color: Style.color.ink
                    Accessible.ignored: true
                }

                RowLayout {
                    visible: member.roleVisible
                    spacing: 8

                    Rectangle {
                        objectName: "team.member.role"
                        implicitWidth: roleLabel.implicitWidth + 12
                        implicitHeight: roleLabel.implicitHeight + 4
                        radius: 5
                        color: Style.faded(Style.color[member.roleFill], member.roleFillOpacity)

                        Text {
                            id: roleLabel
                            anchors.centerIn: parent
                            text: member.roleText
                            textFormat: Text.PlainText
                            font: Style.font.meta
                            color: Style.color[member.roleInk]
                            Accessible.ignored: true
                        }
                    }

                    Text {
                        visible: member.runtimeVisible
                        text: member.runtime
                        textFormat: Text.PlainText
                        font: Style.font.copy
                        color: Style.color.muted
                        Accessible.ignored: true
                    }
                }

                Text {
                    Layout.fillWidth: true
                    visible: member.introVisible
                    text: member.intro
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: Style.font.chatBody
                    color: Style.color.muted
                    Accessible.ignored: true
                }
            }
        }
    }
}
