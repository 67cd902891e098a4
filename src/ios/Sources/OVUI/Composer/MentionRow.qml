import QtQuick
import QtQuick.Controls
import Orvanta.UI

// One member of the mention picker: avatar, "@" and the display name, and the token below when
// it says more than the name.
AbstractButton {
    id: row

    focusPolicy: Qt.NoFocus

    required property mentionCandidate modelData
    property AppStore store
    property string roomID: ""
    property color nameColor: Style.color.ink
    signal chosen(string id)

    objectName: "mention." + row.modelData.id
    height: Environment.accessibilitySize ? 112 : 52
    Accessible.role: Accessible.Button
    Accessible.name: row.modelData.label
    onClicked: row.chosen(row.modelData.id)

    Row {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8

        Avatar {
            side: 28
            store: row.store
            roomID: row.roomID
            userID: row.modelData.id
        }

        Column {
            width: parent.width - 36
            spacing: 2

            Text {
                width: parent.width
                text: row.modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Style.weighted(Style.font.copy, Font.Medium)
                color: row.nameColor
            }

            Text {
                width: parent.width
                visible: row.modelData.token !== ""
                text: row.modelData.token
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: Environment.accessibilitySize ? 100 : 2
                elide: Text.ElideMiddle
                font: Style.font.meta
                color: Style.color.muted
            }
        }
    }
}
